/* The main of every test program, in place of GoogleTest's own, for two
 * rules of its own:
 * - the output goes out as it is written: a pipe gets full buffering by
 *   default (so does every stream of a Windows program under Wine), and a
 *   program stopped at its time limit, or one that crashes, would take the
 *   buffer's lines with it and leave the log of a failed test empty;
 * - a run that selects no test fails: a filter naming a test that is gone
 *   (renamed, removed) would otherwise pass having tested nothing, and so
 *   would a documented command that names it. Listing the tests
 *   (--gtest_list_tests, as ctest does) is no run. */
#include <stdio.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    setvbuf(stderr, NULL, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    if (status == 0 && !::testing::GTEST_FLAG(list_tests) &&
        ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        fprintf(stderr, "no test matches the filter '%s': nothing was tested (--gtest_list_tests lists the tests)\n",
                ::testing::GTEST_FLAG(filter).c_str());
        return 1;
    }
    return status;
}
