// Linked into every window test: one QApplication for the whole test program,
// set up the way the program sets itself up.
#include "app/application.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        m_application = new QApplication(m_argc, m_argv);
        quorvin::applyIdentity();
    }

    void TearDown() override { delete m_application; }

private:
    int m_argc = 1;
    char m_name[16] = "quorvin-test";
    char *m_argv[2] = {m_name, nullptr};
    QApplication *m_application = nullptr;
};

[[maybe_unused]] testing::Environment *const environment = testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
