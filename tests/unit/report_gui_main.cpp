#include <QGuiApplication>
#include <gtest/gtest.h>

// GoogleTest entry for the report tests: laying out and painting text needs fonts,
// which only a QGuiApplication has. Without a display the offscreen platform serves.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
