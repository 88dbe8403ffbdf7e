#pragma once

#include <QString>
#include <QStringList>

namespace kv {

class Dataset;

// The signed-in user's rights, read from the current row of the registry's user
// list at the moment they are asked for. Flags count only when exactly "True".
class Rights
{
public:
    enum class Role
    {
        Administrator, // YONETICI "True"
        Ordinary,      // YONETICI "False": sees only his own quotations and orders
        Neither        // anything else, NULL included
    };

    static Role role();
    static bool isAdministrator() { return role() == Role::Administrator; }
    // The representative filter applies to ordinary users only.
    static bool seesOnlyOwnDocuments() { return role() == Role::Ordinary; }
    static bool canAdd();    // EKLE
    static bool canDelete(); // SIL
    static QString fullName(); // ADI_SOYADI: the user's identity in the company data
    static QString yonetici(); // YONETICI as stored
    // The users' full names for the representative and approver lists, an empty choice first.
    static QStringList userNames();

    // The user list whose current row is the signed-in user (tests may point it elsewhere).
    static Dataset *currentUser();
    static void setCurrentUserDataset(Dataset *users);

private:
    static QString flag(const char *field);
};

} // namespace kv
