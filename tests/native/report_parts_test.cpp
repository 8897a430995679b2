// The report's parts of a survey: the folders of one type, the types of one
// folder, the cross table; their options, and the program run on real trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_options.h"

TEST(ReportPartArguments, AcceptedFormsAndTheViewTheyImply) {
    struct Case {
        std::vector<std::string> args;
        int view;
        bool byType, byFolder, subtree;
        std::string typeName, folderPath;
    };
    const Case cases[] = {
        {{"--type", "PNG image", "/x"}, 2, true, false, false, "PNG image", ""},
        {{"--type=Text Document", "--view", "root", "/x"}, 3, true, false, false, "Text Document", ""},
        {{"--view", "folder", "--type", "", "/x"}, 2, true, false, false, "", ""},
        {{"--folder", "/x/a", "/x"}, 1, false, true, false, "", "/x/a"},
        {{"--folder", "a", "--subtree", "--view", "type", "--format", "csv", "/x"}, 1, false, true, true, "", "a"},
        {{"--view", "cross", "--format", "csv", "/x"}, REPORT_CROSS_VIEW, false, false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ParsedArguments parsed = ParseReportArguments(c.args);
        ASSERT_TRUE(parsed.run) << parsed.err;
        EXPECT_EQ(parsed.options.view, c.view);
        EXPECT_EQ(parsed.options.byType, c.byType);
        EXPECT_EQ(parsed.options.byFolder, c.byFolder);
        EXPECT_EQ(parsed.options.subtree, c.subtree);
        EXPECT_EQ(parsed.options.typeName, c.typeName);
        EXPECT_EQ(parsed.options.folderPath, c.folderPath);
        EXPECT_EQ(parsed.options.folder, "/x");
    }
    const ParsedArguments plain = ParseReportArguments({"/x"});
    EXPECT_FALSE(plain.options.byType || plain.options.byFolder || plain.options.subtree);
    const ParsedArguments help = ParseReportArguments({"--help"});
    for (const char* text : {"--type", "--folder", "--subtree", "cross", "exit 2"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST(ReportPartArguments, MisfitsAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--type", "X", "--view", "type", "/x"}, "--type goes with --view folder or root"},
        {{"--type", "X", "--view", "all", "--format", "json", "/x"}, "--type goes with --view folder or root"},
        {{"--folder", "a", "--view", "folder", "/x"}, "--folder goes with --view type"},
        {{"--folder", "a", "--view", "root", "/x"}, "--folder goes with --view type"},
        {{"--type", "X", "--format", "json", "/x"}, "--type and --folder write table, tsv or csv"},
        {{"--folder", "a", "--format", "json", "/x"}, "--type and --folder write table, tsv or csv"},
        {{"--view", "cross", "/x"}, "--view cross needs --format csv"},
        {{"--view", "cross", "--format", "tsv", "/x"}, "--view cross needs --format csv"},
        {{"--view", "cross", "--format", "csv", "--type", "X", "/x"}, "--type goes with --view folder or root"},
        {{"--subtree", "/x"}, "--subtree requires --folder"},
        {{"--type", "X", "--folder", "a", "/x"}, "--type excludes --folder"},
        {{"--type", "/x"}, "FOLDER"},
    };
    for (const Case& c : cases) {
        const ParsedArguments parsed = ParseReportArguments(c.args);
        EXPECT_FALSE(parsed.run) << c.message;
        EXPECT_EQ(parsed.exitCode, 2) << c.message;
        EXPECT_EQ(parsed.err.substr(0, parsed.err.find('\n')).find(c.message), sizeof "plinkard-report: " - 1)
            << parsed.err;
        EXPECT_EQ(parsed.err.substr(parsed.err.find('\n') + 1), ReportUsage()) << c.message;
    }
}
