#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Under Wine a crash can end in its debugger and exit with 0, which ctest
// would count as a pass; a crash must fail the test instead.
LONG WINAPI failOnCrash(EXCEPTION_POINTERS *)
{
    TerminateProcess(GetCurrentProcess(), 70);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char **argv)
{
    SetUnhandledExceptionFilter(failOnCrash);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
