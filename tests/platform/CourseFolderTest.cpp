// "--courses DIR": the option taken out of the arguments, the folders the
// game refuses to start on, and a start on a set of one's own that reads
// the set from DIR and keeps its records there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Fixture.h"
#include "course/CourseLoader.h"
#include "course/CourseModel.h"
#include "platform/CourseFolder.h"

TEST(CoursesOption, IsTakenOutOfTheArguments) {
    struct Case {
        std::vector<std::string> args;
        int result;
        std::string dir;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {{"kavro"}, 0, "", {"kavro"}},
        {{"kavro", "-platform", "offscreen"}, 0, "", {"kavro", "-platform", "offscreen"}},
        {{"kavro", "--courses", "/sets/mine/"}, 1, "/sets/mine", {"kavro"}},
        {{"kavro", "-platform", "xcb", "--courses=/sets/mine", "-sync"}, 1, "/sets/mine", {"kavro", "-platform", "xcb", "-sync"}},
        {{"kavro", "--courses"}, -1, "", {}},
        {{"kavro", "--courses="}, -1, "", {}},
        {{"kavro", "--courses", "a", "--courses", "b"}, -1, "", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& a : storage) argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = int(c.args.size());
        std::string dir;
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
        ASSERT_EQ(TakeCoursesOption(argc, argv.data(), dir), c.result);
        if (c.result < 0) continue;
        EXPECT_EQ(dir, c.dir);
        std::vector<std::string> left(argv.data(), argv.data() + argc);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(argv[size_t(argc)], nullptr);
    }
}

TEST(CoursesOption, AFolderWithoutASetOrWithTheInstallationMarkerIsRefused) {
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(CourseFolderProblem(dir + "/none"), "");
    EXPECT_NE(CourseFolderProblem(dir), "") << "no archive";
    ASSERT_TRUE(WriteFixtureDataSet(dir, FixtureOptions{}));
    EXPECT_EQ(CourseFolderProblem(dir), "");
    // An installed program folder would send the records to the shipped
    // set's record folder.
    ASSERT_TRUE(WriteFile(dir + "/kvrw_cd.def", ""));
    EXPECT_NE(CourseFolderProblem(dir).find("installed"), std::string::npos) << CourseFolderProblem(dir);
}
