/*
 * Checks that a survey's drill-downs, the types of one folder or the folders of one type, add up
 * to the row they were taken from. A small tree with known sizes gives rows and totals that can be
 * worked out by hand. Seeded random trees repeat the adding up for every type, folder and root
 * folder, with one and with four walking threads, and require the same text from both runs. A
 * drill-down is computed from a finished survey, so each test fills the fake platform, sets the
 * root and runs the survey first. The last test checks the file names suggested for such parts.
 */
#include "results/drill_down.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/survey.h"
#include "fake_platform.h"
#include "results/result_rows.h"
#include "results/saved_view.h"
#include "results/tally_display.h"
#include "results/view_mode.h"

using fake::FakePlatform;

namespace {

// Files and bytes compared as one value, so that a failure shows both. The zero defaults matter: a
// drill-down with no rows sums to the same value as the row of an empty folder.
struct Sum {
    uint32_t files = 0;
    uint64_t bytes = 0;
    bool operator==(const Sum& o) const { return files == o.files && bytes == o.bytes; }
};

// googletest finds this through the namespace of Sum and uses it in failure messages.
std::ostream& operator<<(std::ostream& out, const Sum& s) {
    return out << s.files << " files, " << s.bytes << " bytes";
}

Sum SumOf(const TallyNode& node) { return Sum{node.fileCount, node.totalBytes}; }

// Adds the rows up anew instead of reading drill.whole, so a comparison with a TallyNode sets two
// separately obtained totals against each other.
Sum SumOf(const DrillDown& drill) {
    Sum sum;
    for (const auto& row : drill.rows) {
        sum.files += row->fileCount;
        sum.bytes += row->totalBytes;
    }
    return sum;
}

// name: files/bytes, row by row.
std::string RowsText(const DrillDown& drill) {
    // Row order is part of the text, so comparing it checks the sorting as well as the numbers. No
    // rows give an empty string.
    std::string text;
    for (const auto& row : drill.rows)
        text += std::string(row->name->Text()) + ": " + std::to_string(row->fileCount) + "/" +
                std::to_string(row->totalBytes) + "\n";
    return text;
}

// Root R: its own files, A (with B below it), AB (a name that A's path
// begins), C (with E) and an empty folder; Text Documents in three folders,
// one file after a subfolder.
void SmallTree(FakePlatform& fs) {
    // Two extensions share one type name, so b.txt and b.log must land in the same row: 2 files,
    // 1100 bytes in R/A/B.
    fs.Type("txt", "Text Document").Type("log", "Text Document").Type("bmp", "Bitmap Image");
    fs.Type("html", "HTML Document");
    fs.Folder("R").File("R/r.txt", 1).File("R/r.bmp", 5);
    fs.Folder("R/A").File("R/A/a.txt", 10);
    fs.Folder("R/A/B").File("R/A/B/b.txt", 100).File("R/A/B/b.log", 1000).File("R/A/B/b.bmp", 3);
    // With no bytes, only the file count can show that this file was counted: R/A has 2 text files
    // and 10 bytes, not 1 and 10.
    fs.File("R/A/later.txt", 0);
    fs.Folder("R/AB").File("R/AB/x.html", 7);
    fs.Folder("R/C");
    fs.Folder("R/C/E").File("R/C/E/e.html", 20000);
    fs.Folder("R/empty");
}

// Returns the survey's own node, which the tests also compare by address. The path must match
// exactly, letter case included.
const TallyNode& Folder(const Survey& survey, const std::string& path) {
    const TallyNode* folder = FindFolder(survey, path);
    EXPECT_NE(folder, nullptr) << path;
    return *folder;
}

// The lookup ignores case, so "html document" gives the same row as "HTML Document".
const TallyNode& Type(const Survey& survey, const std::string& name) {
    const TallyNode* type = FindType(survey, name);
    EXPECT_NE(type, nullptr) << name;
    return *type;
}

// Walks the sibling list of root folder rows. These count differently from the rows Folder
// returns: for R/A this one holds 5 files and 1113 bytes, B included, while the folder's own files
// are 2 with 10 bytes. An unknown path fails the test and yields the first row, so that there is
// something to refer to.
const TallyNode& RootFolder(const Survey& survey, const std::string& path) {
    for (const TallyNode* root = survey.rootFolders->first; root != nullptr; root = root->right)
        if (path == root->name->Text()) return *root;
    ADD_FAILURE() << "no root folder " << path;
    return *survey.rootFolders->first;
}

// SmallTree, surveyed.
class SmallTreeDrillDown : public ::testing::Test {
protected:
    void SetUp() override {
        SmallTree(fs);
        survey.SetRoot("R");
        // A fatal failure in SetUp keeps googletest from running the test body, so no test reads
        // the tallies of a survey that did not finish.
        ASSERT_EQ(survey.Run(), 1);
    }

    // Must stay declared before survey: members are initialised in this order, and survey's
    // initialiser uses fs.
    FakePlatform fs;
    Survey survey{nullptr, nullptr, fs};
};

} // namespace

TEST_F(SmallTreeDrillDown, TheFoldersOfOneTypeAddUpToItsRow) {
    const TallyNode& text = Type(survey, "Text Document");

    const auto byFolder = FoldersOfType(survey, text, VIEW_BYFOLDER);
    EXPECT_EQ(byFolder->kind, DrillDown::Kind::FoldersOfType);
    EXPECT_EQ(byFolder->mode, VIEW_BYFOLDER);
    EXPECT_EQ(RowsText(*byFolder), "R: 1/1\nR/A: 2/10\nR/A/B: 2/1100\n") << "own files, in the walk's order";
    EXPECT_EQ(SumOf(*byFolder), SumOf(text));
    EXPECT_EQ(SumOf(*byFolder->whole), SumOf(text)) << "the status bar's totals are the type's";
    // R, R/A and R/A/B are the folders with text files of their own.
    EXPECT_EQ(byFolder->folderCount, 3u);
    EXPECT_EQ(byFolder->Subject(), "Text Document");
    // "% Total" is of the type's total, "% Disk" of the drive as in every view.
    const ResultRow deepest = RowOf(*byFolder->rows[2]);
    // R/A/B holds 1100 of the type's 1111 bytes, a share of 0.9901. The drive's size on the fake
    // platform is 1000000, and the average is 1100 / 2 = 550.
    EXPECT_EQ(deepest.texts[4], "99 %");
    EXPECT_DOUBLE_EQ(deepest.shareOfTotal, 1100.0 / 1111.0);
    EXPECT_DOUBLE_EQ(deepest.shareOfDisk, 1100.0 / 1000000.0);
    EXPECT_EQ(deepest.average, 550u);
    EXPECT_EQ(deepest.texts[0], "R/A/B");

    const auto byRoot = FoldersOfType(survey, text, VIEW_BYROOTFOLDER);
    EXPECT_EQ(byRoot->mode, VIEW_BYROOTFOLDER);
    EXPECT_EQ(RowsText(*byRoot), "R: 1/1\nR/A: 4/1110\n") << "root folders as their rows count: R its own, A all below";
    // The root folder rows do not overlap, so each file is counted once: 1 + 4 files and 1 + 1110
    // bytes make the type's 5 and 1111.
    EXPECT_EQ(SumOf(*byRoot), SumOf(text));

    const auto html = FoldersOfType(survey, Type(survey, "html document"), VIEW_BYROOTFOLDER);
    // The file in R/C/E is counted under R/C here, the root folder above it, and under R/C/E
    // itself in the folder mode below.
    EXPECT_EQ(RowsText(*html), "R/AB: 1/7\nR/C: 1/20000\n");
    EXPECT_EQ(RowsText(*FoldersOfType(survey, Type(survey, "HTML Document"), VIEW_BYFOLDER)),
              "R/AB: 1/7\nR/C/E: 1/20000\n");

    // Within one folder's part: its own files, or all beneath it too; the
    // rows add up to that folder's row of the type.
    const auto withinA = FoldersOfType(survey, text, VIEW_BYFOLDER, PartScope{&Folder(survey, "R/A"), true});
    EXPECT_EQ(RowsText(*withinA), "R/A: 2/10\nR/A/B: 2/1100\n") << "not R, not R/AB beside it";
    const auto typesOfA = TypesOfFolder(survey, Folder(survey, "R/A"), true);
    // The same part reached from both sides: the text files under R/A, and the text row among the
    // types under R/A. Rows are sorted by name, so index 1 is "Text Document" after "Bitmap
    // Image"; both give 4 files and 1110 bytes.
    EXPECT_EQ(SumOf(*withinA), SumOf(*typesOfA->rows[1]));
    // Compared by address: the scope refers to the survey's node, not to a copy of it.
    EXPECT_EQ(withinA->scope.folder, &Folder(survey, "R/A"));
    EXPECT_EQ(RowsText(*FoldersOfType(survey, text, VIEW_BYFOLDER, PartScope{&Folder(survey, "R/A"), false})),
              "R/A: 2/10\n");
    // A folder without files of the type gets no row at all, rather than a row of zeros.
    EXPECT_EQ(RowsText(*FoldersOfType(survey, text, VIEW_BYFOLDER, PartScope{&Folder(survey, "R/C"), true})), "");
    EXPECT_EQ(RowOf(*withinA->rows[1]).texts[4], "99 %") << "of the type's total within the part";
}

TEST_F(SmallTreeDrillDown, TheTypesOfOneFolderAddUpToItsRow) {

    const auto own = TypesOfFolder(survey, Folder(survey, "R/A/B"), false);
    EXPECT_EQ(own->kind, DrillDown::Kind::TypesOfFolder);
    EXPECT_EQ(own->mode, VIEW_BYTYPE);
    EXPECT_EQ(RowsText(*own), "Bitmap Image: 1/3\nText Document: 2/1100\n") << "by name, as the type view";
    EXPECT_EQ(SumOf(*own), SumOf(Folder(survey, "R/A/B")));
    EXPECT_EQ(SumOf(*own->whole), SumOf(Folder(survey, "R/A/B")));
    EXPECT_EQ(own->folderCount, 1u);
    // 1100 of 1103 bytes is 99.7 %, so the shown text drops the fraction instead of rounding up to
    // 100 %.
    EXPECT_EQ(RowOf(*own->rows[1]).texts[4], "99 %") << "of the folder's total";
    EXPECT_EQ(PatternsText(*own->rows[1]), "*.txt *.log") << "the type's patterns, for Find";
    EXPECT_EQ(own->rows[1]->iconNumber, Type(survey, "Text Document").iconNumber);

    const auto subtree = TypesOfFolder(survey, Folder(survey, "R/A"), true);
    EXPECT_EQ(RowsText(*subtree), "Bitmap Image: 1/3\nText Document: 4/1110\n") << "R/AB lies beside R/A, not below";
    EXPECT_EQ(SumOf(*subtree), SumOf(RootFolder(survey, "R/A")));
    // R/A and R/A/B.
    EXPECT_EQ(subtree->folderCount, 2u);
    EXPECT_TRUE(subtree->scope.subtree);
    EXPECT_EQ(subtree->scope.folder, &Folder(survey, "R/A"));

    // A root folder's row: the chosen folder's own files, the others' whole subtrees.
    for (const TallyNode* root = survey.rootFolders->first; root != nullptr; root = root->right) {
        SCOPED_TRACE(root->name->Text());
        const auto types = TypesOfRootFolder(survey, *root);
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(SumOf(*types), SumOf(*root));
        // Only the first row, the chosen folder, covers its own files alone. With its subtree as
        // well, the files of every other root folder would be counted twice.
        EXPECT_EQ(types->scope.subtree, root != survey.rootFolders->first);
    }
    EXPECT_EQ(RowsText(*TypesOfRootFolder(survey, RootFolder(survey, "R"))), "Bitmap Image: 1/5\nText Document: 1/1\n");
    EXPECT_EQ(RowsText(*TypesOfRootFolder(survey, RootFolder(survey, "R/empty"))), "");
    // Bitmaps are 5 + 3 bytes, HTML 7 + 20000, and text 1 + 10 + 100 + 1000 + 0.
    EXPECT_EQ(RowsText(*TypesOfFolder(survey, Folder(survey, "R"), true)),
              "Bitmap Image: 2/8\nHTML Document: 2/20007\nText Document: 5/1111\n")
        << "the whole tree: the type view";
}

TEST_F(SmallTreeDrillDown, TheCrossTableAddsUpToTheRootFolderAndTypeViews) {
    const CrossTable table = CrossTableOf(survey);
    std::vector<std::string> columns;
    for (const TallyNode* type : table.types) columns.push_back(type->name->Text());
    EXPECT_EQ(columns, (std::vector<std::string>{"HTML Document", "Text Document", "Bitmap Image"})) << "largest first";
    std::vector<std::string> rows;
    for (const TallyNode* root : table.rootFolders) rows.push_back(root->name->Text());
    EXPECT_EQ(rows, (std::vector<std::string>{"R", "R/A", "R/AB", "R/C", "R/empty"}));
    // One inner list for each root folder, in the column order checked above: HTML, text, bitmap.
    // R/A, for example, has no HTML, 10 + 100 + 1000 bytes of text and 3 of bitmap. R/empty keeps
    // its row of zeros.
    EXPECT_EQ(table.bytes,
              (std::vector<std::vector<uint64_t>>{{0, 1, 5}, {0, 1110, 3}, {7, 0, 0}, {20000, 0, 0}, {0, 0, 0}}));
}

TEST_F(SmallTreeDrillDown, FindsTypesIgnoringCaseAndFoldersByTheirExactPath) {
    ASSERT_NE(FindType(survey, "text DOCUMENT"), nullptr);
    EXPECT_STREQ(FindType(survey, "text DOCUMENT")->name->Text(), "Text Document");
    // The whole type name has to match; its beginning is not enough.
    EXPECT_EQ(FindType(survey, "Text"), nullptr);
    EXPECT_EQ(FindType(survey, ""), nullptr);
    ASSERT_NE(FindFolder(survey, "R/A/B"), nullptr);
    EXPECT_EQ(FindFolder(survey, "R/a/b"), nullptr) << "a path names one folder exactly";
    EXPECT_EQ(FindFolder(survey, "R/A/"), nullptr);
    EXPECT_EQ(FindFolder(survey, "R/missing"), nullptr);
}

namespace {

// A random tree of folders and files of a few types, files and folders mixed
// in each listing.
void RandomTree(FakePlatform& fs, unsigned seed) {
    // The C++ standard fixes the sequence mt19937 gives for a seed, and the draws are reduced with
    // % instead of a distribution, whose results differ between libraries. A seed therefore names
    // the same tree for both thread counts.
    std::mt19937 random(seed);
    fs.Type("txt", "Text Document")
        .Type("log", "Text Document")
        .Type("bmp", "Bitmap Image")
        .Type("htm", "HTML Document");
    fs.Type("exe", "Application").Type("", "File");
    const char* extensions[] = {"txt", "log", "bmp", "htm", "exe", "", "zip", "ZIP"};
    std::vector<std::string> folders{"R"};
    fs.Folder("R");
    for (int i = 0; i < 500; ++i) {
        // A reference into folders, which the push_back below may reallocate, so parent must not
        // be used after that call.
        const std::string& parent = folders[random() % folders.size()];
        if (random() % 4 == 0) {
            // Names that other names begin with, so that a path's start is no proof of lying below it.
            std::string folder = parent + "/d" + std::to_string(i % 13) + (random() % 2 ? "x" : "");
            // A parent has only 26 possible subfolder names, d0 to d12 with or without x, so
            // repeats do occur. The draw is then dropped.
            if (fs.listings.count(folder) != 0) continue;
            fs.Folder(folder);
            folders.push_back(folder);
        } else {
            // "zip" and "ZIP" have no registered type, and the empty entry makes a file name
            // without a dot.
            std::string extension = extensions[random() % (sizeof extensions / sizeof *extensions)];
            fs.File(parent + "/f" + std::to_string(i) + (extension.empty() ? "" : "." + extension), random() % 5000);
        }
    }
}

} // namespace

// However the tree is made and however many threads list it, every
// drill-down adds up to the row it comes from, and is the same.
TEST(DrillDown, EveryPartAddsUpToItsRowWithAnyNumberOfThreads) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::vector<std::string> outputs;
        for (uint32_t threads : {1u, 4u}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads");
            FakePlatform fs;
            RandomTree(fs, seed);
            Survey survey(nullptr, nullptr, fs);
            survey.walkThreads = threads;
            survey.SetRoot("R");
            survey.Prepare();
            ASSERT_EQ(survey.Run(), 1);
            std::string output;
            for (const TallyNode* type : TalliesOf(survey, VIEW_BYTYPE)) {
                for (int mode : {VIEW_BYFOLDER, VIEW_BYROOTFOLDER}) {
                    const auto drill = FoldersOfType(survey, *type, mode);
                    EXPECT_EQ(SumOf(*drill), SumOf(*type)) << type->name->Text();
                    output += RowsText(*drill);
                }
            }
            for (const TallyNode* folder : TalliesOf(survey, VIEW_BYFOLDER)) {
                const auto own = TypesOfFolder(survey, *folder, false);
                EXPECT_EQ(SumOf(*own), SumOf(*folder)) << folder->name->Text();
                output += RowsText(*own) + RowsText(*TypesOfFolder(survey, *folder, true));
            }
            // Only the files are summed here; the bytes of the whole tree are checked through the
            // drill-down of R just after.
            Sum all;
            for (const TallyNode* root : TalliesOf(survey, VIEW_BYROOTFOLDER)) {
                const auto types = TypesOfRootFolder(survey, *root);
                ASSERT_NE(types, nullptr);
                EXPECT_EQ(SumOf(*types), SumOf(*root)) << root->name->Text();
                all.files += root->fileCount;
            }
            EXPECT_EQ(all.files, survey.fileCount);
            EXPECT_EQ(SumOf(*TypesOfFolder(survey, Folder(survey, "R"), true)),
                      (Sum{survey.fileCount, survey.totalBytes}));

            const CrossTable table = CrossTableOf(survey);
            ASSERT_EQ(table.rootFolders.size(), TalliesOf(survey, VIEW_BYROOTFOLDER).size());
            std::vector<uint64_t> columns(table.types.size(), 0);
            for (size_t r = 0; r < table.rootFolders.size(); ++r) {
                uint64_t row = 0;
                for (size_t c = 0; c < table.types.size(); ++c) {
                    row += table.bytes[r][c];
                    columns[c] += table.bytes[r][c];
                    // The cells go into the output too, so the comparison of the two runs covers
                    // the cross table as well as the drill-downs.
                    output += std::to_string(table.bytes[r][c]) + " ";
                }
                EXPECT_EQ(row, table.rootFolders[r]->totalBytes) << table.rootFolders[r]->name->Text();
            }
            for (size_t c = 0; c < table.types.size(); ++c) {
                EXPECT_EQ(columns[c], table.types[c]->totalBytes) << table.types[c]->name->Text();
                // c is unsigned, so c - 1 would wrap round at the first column.
                if (c > 0) {
                    EXPECT_GE(table.types[c - 1]->totalBytes, table.types[c]->totalBytes);
                }
            }
            EXPECT_EQ(table.types.size(), TalliesOf(survey, VIEW_BYTYPE).size());
            outputs.push_back(output);
        }
        // A failed ASSERT above leaves the whole test, so both outputs exist when this line is
        // reached.
        EXPECT_EQ(outputs[0], outputs[1]) << "seed " << seed;
    }
}

// Save As in a drill-down suggests a name for what it shows.
TEST(DrillDown, SuggestedFileNamesSayWhatThePartIs) {
    FakePlatform fs;
    SmallTree(fs);
    fs.Type("odd", "Odd: a/b \\ \"c\"?*");
    fs.File("R/A/x.odd", 1);
    Survey survey(nullptr, nullptr, fs);
    survey.SetRoot("R");
    ASSERT_EQ(survey.Run(), 1);
    const TallyNode& text = Type(survey, "Text Document");
    EXPECT_EQ(SuggestedPartFileName(*TypesOfFolder(survey, Folder(survey, "R/A/B"), false), "R", '/', SaveFormat::Csv),
              "B - by type.csv")
        << "as a survey of that folder";
    // Without a scope the name starts with the root's last part, and with one, as below, with that
    // of the scope's folder.
    EXPECT_EQ(SuggestedPartFileName(*FoldersOfType(survey, text, VIEW_BYFOLDER), "R", '/', SaveFormat::Tsv),
              "R - Text Document.txt");
    EXPECT_EQ(
        SuggestedPartFileName(*FoldersOfType(survey, text, VIEW_BYFOLDER, PartScope{&Folder(survey, "R/A"), true}), "R",
                              '/', SaveFormat::Csv),
        "A - Text Document.csv")
        << "the folder it lies in";
    EXPECT_EQ(SuggestedPartFileName(*FoldersOfType(survey, Type(survey, "Odd: a/b \\ \"c\"?*"), VIEW_BYFOLDER), "R",
                                    '/', SaveFormat::Csv),
              "R - Odd- a-b - -c---.csv");
}
