#include <QCoreApplication>
#include <gtest/gtest.h>

// GoogleTest entry with a Qt application object, so that Qt's text codecs,
// signals and the program folder behave as in the program.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
