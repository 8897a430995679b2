/*
 * Runs the survey over folder trees held in memory and compares its tallies with a second, much
 * plainer walk of the same tree. The usual test fills a FakePlatform, sets a root, calls Prepare
 * and Run, and passes survey and platform to ExpectMatchesReference, which recurses through the
 * fake's listings to work out the expected folders, sums and counters. Recorders catch what the
 * survey reports on the way, and the platform's own logs show what it was asked. Many trees are
 * surveyed with one thread and with several, prepared or not, since results must depend on
 * neither. Smaller tests drive the path, entry, identity, type-share and progress helpers
 * directly.
 */
#include "engine/survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/root_path.h"
#include "fake_platform.h"
#include "forwarding_platform.h"
#include "results/progress_texts.h"
#include "results/tally_display.h"

using fake::FakePlatform;
using fake::RecordingProgress;
using fake::RecordingStatus;

namespace {

// Gives the extensions used below their type names. Two pairs share a name (txt and log, htm and
// html), so files of different extensions must meet in one type. The names for profile and dat
// equal what FallbackTypeName would make of them, while unk in RandomTree has no entry here and so
// goes through the fallback.
void UsualTypes(FakePlatform& fs) {
    fs.Type("txt", "Text Document").Type("log", "Text Document").Type("htm", "HTML Document");
    fs.Type("html", "HTML Document").Type("bmp", "Bitmap Image").Type("", "File");
    fs.Type("profile", "PROFILE File").Type("exe", "application").Type("dat", "DAT File");
}

// One tally, compared as a whole. An expectation written with two values, such as Sum{2, 3},
// leaves bytesOnDisk at 0 and so also claims that those files take nothing on disk.
struct Sum {
    uint32_t files = 0;
    uint64_t bytes = 0;
    uint64_t bytesOnDisk = 0;
    bool operator==(const Sum& o) const { return files == o.files && bytes == o.bytes && bytesOnDisk == o.bytesOnDisk; }
    // Plain 64-bit addition, which wraps past 2^64 - 1 where the survey stops at the largest
    // value. Trees whose sizes pass that limit therefore can't be checked against the reference
    // and need expectations written by hand.
    void Add(uint64_t size, uint64_t onDisk) {
        files += 1;
        bytes += size;
        bytesOnDisk += onDisk;
    }
};

// GoogleTest finds this by argument lookup when a comparison fails and prints the sum in words
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Sum& s) {
    return out << "{" << s.files << " files, " << s.bytes << " bytes, " << s.bytesOnDisk << " on disk}";
}

// What a survey of the fake tree must find, worked out straight from the
// fake's listings: folders in pre-order, each folder's own files, each root
// group, the totals, and what was counted once or left out.
struct Expected {
    std::vector<std::string> folders;
    // Keyed by path, so the map says nothing of the order of the walk; that is what the folders
    // vector is for.
    std::map<std::string, Sum> folderSums;
    std::map<std::string, std::map<std::string, Sum>> folderTypes; // each folder's own files by type
    // The root and the folders directly in it, in the order met. Each is a group that gathers the
    // files of the whole branch below it, save that the root's group holds just the root's own
    // files.
    std::vector<std::string> rootFolders;
    std::map<std::string, Sum> rootSums;
    Sum total;
    uint32_t repeatedLinks = 0, repeatedFolders = 0, dotFoldersLeftOut = 0, otherFileSystems = 0,
             otherFileSystemsLeftOut = 0, onlineOnly = 0;
    std::set<uint64_t> filesMet;                        // file ids of names met
    std::set<std::pair<uint64_t, uint64_t>> foldersMet; // folder identities walked
    // Set by the call at depth 0 and read by the deeper ones, which compare their own volume with
    // it.
    uint64_t rootVolume = 0;
};

// Walks one folder and recurses into its subfolders in listing order, which gives pre-order. The
// order of the checks matters: unreadable, then other file system, then met before, and only then
// is the folder recorded. group is passed by value, so a change made for one branch can't leak
// into its siblings. parentVolume is not looked at for depth 0.
void Reference(const FakePlatform& fs, const std::string& path, int depth, std::string group,
               const SurveyChoices& choices, uint64_t parentVolume, Expected& out) {
    // A bind mount lists the folder it leads to, which has its identity.
    const std::string listedPath = fs.ThroughBindMounts(path);
    // A folder that isn't there or can't be listed returns before anything is recorded, so it
    // shows up in no list and no counter of the reference.
    auto listing = fs.listings.find(listedPath);
    if (listing == fs.listings.end() || fs.unreadable.count(listedPath)) return;
    const FileIdentity identity = fs.identities.at(listedPath);
    if (depth == 0) out.rootVolume = identity.volumeId;
    // Tested before the identity is entered below, so a folder left out is not remembered as
    // walked. It counts once and nothing beneath it is looked at, even a folder that is back on
    // the root's volume.
    if (choices.oneFileSystem && identity.volumeId != out.rootVolume) {
        out.otherFileSystemsLeftOut += 1;
        return;
    }
    // The insert fails when this volume and number were walked before. Besides counting a folder
    // once, this ends the recursion when a mount leads back to a folder above it, as R/m/up leads
    // to R.
    if (!out.foldersMet.insert({identity.volumeId, identity.fileId}).second) {
        out.repeatedFolders += 1;
        return;
    }
    // Counts the place where a file system begins, not every folder on it. With R on the root
    // volume, R/tmp on volume 2, R/tmp/inner on 2 and R/tmp/usb on 3, the count is 2: inner has
    // its parent's volume, and a folder back on the root's volume isn't foreign.
    if (depth > 0 && identity.volumeId != parentVolume && identity.volumeId != out.rootVolume)
        out.otherFileSystems += 1;
    // The path by which the folder was reached is recorded, not the one it leads to, so a bind
    // mount met first gives the folder its name.
    out.folders.push_back(path);
    // Naming the key is enough to create a zero entry. Without it an empty folder would be absent
    // here but present in the survey's lists, and the maps would differ.
    out.folderSums[path];
    out.folderTypes[path];
    // Depths 0 and 1 open a group of their own; deeper folders keep the one handed down. The files
    // of R/A/B/D therefore go to R/A, and those lying directly in R go to R.
    if (depth < 2) {
        group = path;
        out.rootFolders.push_back(path);
        out.rootSums[path];
    }
    for (const fake::Entry& e : listing->second) {
        std::string child = path + fs.separator + e.name;
        if (e.isFolder) {
            // The order decides what is counted. A mount point the platform won't enter counts as
            // left out whatever the choices say, a link to a folder is passed over without a
            // count, and a dot folder counts once, not with what it holds. Just the first
            // character is tested, so My.Docs is an ordinary folder.
            if (e.otherFileSystem) out.otherFileSystemsLeftOut += 1;
            else if (e.isLink) continue;
            else if (e.name[0] == '.' && !choices.dotFolders) out.dotFoldersLeftOut += 1;
            else Reference(fs, child, depth + 1, group, choices, identity.volumeId, out);
        } else {
            // File id 0 stands for a file without a known identity, which counts each time. For
            // the others the first name met wins; a later name adds to repeatedLinks and reaches
            // neither the sums, nor the types, nor the count of online files below.
            if (e.fileId != 0 && !out.filesMet.insert(e.fileId).second) {
                out.repeatedLinks += 1;
                continue;
            }
            if (e.onlineOnly) out.onlineOnly += 1;
            auto named = fs.typeNames.find(fake::LowerExtension(e.name));
            // The fallback is worked out for each file but used just when the platform has no name
            // for the lower-case extension.
            char fallback[80];
            FallbackTypeName(e.name.c_str(), fallback);
            const std::string type = named != fs.typeNames.end() ? named->second : fallback;
            // The folder, its group, the total and the type each take the same two numbers, so the
            // views agree by construction. Taking the four addresses first is sound because adding
            // a key to a std::map doesn't move the elements already in it.
            for (Sum* sum : {&out.folderSums[path], &out.rootSums[group], &out.total, &out.folderTypes[path][type]})
                sum->Add(e.size, e.bytesOnDisk);
        }
    }
}

// Starts at depth 0, where the empty group is replaced at once by the root's path and the parent
// volume 0 is not consulted. Left to their default, the choices leave dot folders out.
Expected ReferenceOf(const FakePlatform& fs, const std::string& root, const SurveyChoices& choices = {}) {
    Expected out;
    Reference(fs, root, 0, "", choices, 0, out);
    return out;
}

// Follows the chain of right pointers from the first node, so comparing the result checks the
// order and any duplicates as well as the names.
std::vector<std::string> NamesOf(const TallyList& list) {
    std::vector<std::string> names;
    for (TallyNode* n = list.first; n != nullptr; n = n->right) names.push_back(n->name->Text());
    return names;
}

// Keyed by name, so of two nodes with one name the later would replace the earlier without a sign.
// Comparing NamesOf beside it is what would reveal such a duplicate.
std::map<std::string, Sum> SumsOf(const TallyList& list) {
    std::map<std::string, Sum> sums;
    for (TallyNode* n = list.first; n != nullptr; n = n->right)
        sums[n->name->Text()] = Sum{n->fileCount, n->totalBytes, n->bytesOnDisk};
    return sums;
}

// Each folder's own files by type, by the type's name.
std::map<std::string, std::map<std::string, Sum>> TypeSharesOf(const Survey& survey) {
    std::map<std::string, std::map<std::string, Sum>> shares;
    for (TallyNode* folder = survey.folders->first; folder != nullptr; folder = folder->right) {
        // Fetched before the inner loop so that a folder without files still gets an empty entry,
        // matching the empty maps that the reference makes.
        auto& byType = shares[folder->name->Text()];
        for (const TypeShare& share : folder->typeShares) {
            // A share holds a type's number, not its name. A number that leads to no type is shown
            // as "?", which fails the comparison readably instead of following a null pointer.
            const TallyNode* type = survey.TypeNumbered(share.type);
            byType[type != nullptr ? type->name->Text() : "?"] = Sum{share.files, share.bytes, share.bytesOnDisk};
        }
    }
    return shares;
}

// Takes rows as the type tree hands them out and keeps the pointers. They lead to the survey's own
// nodes, not to copies, so they serve for looking at the results of the last run and not beyond
// the next one.
class CollectNodes : public RowSink {
public:
    void AddRow(TallyNode* node, int) override { nodes.push_back(node); }
    std::vector<TallyNode*> nodes;
};

// Returns the types in the tree's order, which is by name: Bitmap Image comes before Text Document
// whichever was met first. Tests that index the result rely on this.
std::vector<TallyNode*> TypesOf(const Survey& survey) {
    CollectNodes collect;
    survey.types->ForEachInOrder(collect);
    return collect.nodes;
}

// Compares exactly, with upper and lower case distinct, and gives null when no type has the name.
// Callers that can't count on the type being there assert on the result first.
TallyNode* TypeNamed(const Survey& survey, const std::string& name) {
    for (TallyNode* node : TypesOf(survey))
        if (name == node->name->Text()) return node;
    return nullptr;
}

// The usual full sequence. Prepare must follow SetRoot and precede Run: it clears a cancel flag
// left over from before and starts the time taken. The result is 1 for a complete survey and 0
// when something failed or the walk was cancelled.
int32_t Survey_(Survey& survey, const char* root) {
    survey.SetRoot(root);
    survey.Prepare();
    return survey.Run();
}

// Checks everything the reference predicts, and that every view adds up.
void ExpectMatchesReference(const Survey& survey, const FakePlatform& fs, const std::string& root) {
    // The survey's own choices are handed on, so both walks leave out the same folders. The root
    // must be given in the spelling the survey stores, since the folder names are compared as
    // text.
    Expected expected = ReferenceOf(fs, root, survey.choices);
    EXPECT_EQ(NamesOf(*survey.folders), expected.folders);
    EXPECT_EQ(SumsOf(*survey.folders), expected.folderSums);
    EXPECT_EQ(NamesOf(*survey.rootFolders), expected.rootFolders);
    EXPECT_EQ(SumsOf(*survey.rootFolders), expected.rootSums);
    EXPECT_EQ(survey.fileCount, expected.total.files);
    EXPECT_EQ(survey.totalBytes, expected.total.bytes);
    EXPECT_EQ(survey.totalBytesOnDisk, expected.total.bytesOnDisk);
    // Counts the folders listed at least in part: one that couldn't be opened is missing on both
    // sides.
    EXPECT_EQ(survey.foldersSearched, expected.folders.size());
    EXPECT_EQ(survey.repeatedLinks, expected.repeatedLinks);
    EXPECT_EQ(survey.repeatedFolders, expected.repeatedFolders);
    EXPECT_EQ(survey.dotFoldersLeftOut, expected.dotFoldersLeftOut);
    EXPECT_EQ(survey.otherFileSystems, expected.otherFileSystems);
    EXPECT_EQ(survey.otherFileSystemsLeftOut, expected.otherFileSystemsLeftOut);
    EXPECT_EQ(survey.onlineOnlyFiles, expected.onlineOnly);
    // The reference adds without a limit, so its numbers mean something just when the survey had
    // no sum to cut off.
    EXPECT_FALSE(survey.sizesTooLarge);
    Sum types;
    for (TallyNode* node : TypesOf(survey)) {
        types.files += node->fileCount;
        types.bytes += node->totalBytes;
        types.bytesOnDisk += node->bytesOnDisk;
        // The average is a whole number, rounded down, and 0 for a type without files, which also
        // keeps the division away from zero.
        EXPECT_EQ(node->average, node->fileCount ? node->totalBytes / node->fileCount : 0) << node->name->Text();
    }
    EXPECT_EQ(types, expected.total) << "the types add up to the survey";
    EXPECT_EQ(TypeSharesOf(survey), expected.folderTypes) << "each folder's own files by type";
}

} // namespace

TEST(Survey, SetRootKeepsOneSpellingOfTheRoot) {
    struct Case {
        char separator;
        const char* path;
        const char* stored;
    } cases[] = {
        {'\\', "C:\\", "C:"},
        {'\\', "C:/", "C:"},
        {'\\', "C:\\\\", "C:"},
        {'\\', "C:\\Data", "C:\\Data"},
        {'\\', "C:\\Data\\", "C:\\Data"},
        {'\\', "C:\\Data/", "C:\\Data"},
        {'\\', "C:\\Data\\\\", "C:\\Data"},
        {'\\', "C:\\Data//", "C:\\Data"},
        {'\\', "C:\\Data ", "C:\\Data"},
        {'\\', "C:\\Data\\ \\ ", "C:\\Data"},
        {'\\', "C:/Data/Sub", "C:\\Data\\Sub"},
        {'\\', "C:\\Data\\\\Sub//x", "C:\\Data\\Sub\\x"},
        {'\\', "\\\\server\\share\\", "\\\\server\\share"},
        {'\\', "//server//share", "\\\\server\\share"},
        // Windows drops the dots that end a path's last name, as it drops blanks.
        {'\\', "C:\\Data.", "C:\\Data"},
        {'\\', "C:\\Data...", "C:\\Data"},
        {'\\', "C:\\Data. .\\ ", "C:\\Data"},
        {'\\', "C:\\a.b", "C:\\a.b"},
        {'\\', "C:\\Data.\\Sub", "C:\\Data.\\Sub"},
        {'\\', "C:\\Data\\..", "C:\\Data\\.."},
        {'\\', "C:\\Data\\.\\", "C:\\Data\\."},
        {'\\', "..", ".."},
        {'\\', "\\", ""},
        {'\\', "", ""},
        {'\\', "   ", ""},
        {'/', "/", ""},
        {'/', "//", ""},
        {'/', "/home/u/", "/home/u"},
        {'/', "/home//u//", "/home/u"},
        {'/', "/home/u ", "/home/u"},
        {'/', "//home/u", "/home/u"},
        {'/', "/home/u", "/home/u"},
        {'/', "/home/u\\", "/home/u\\"}, // an ordinary character of a name natively
        {'/', "/home/a\\b", "/home/a\\b"},
        {'/', "/home/u.", "/home/u."}, // natively a dot ends a name like any letter
        {'/', "rel/x/", "rel/x"},
    };
    for (const Case& c : cases) {
        // Each case has a platform of its own, because the survey takes the separator from the
        // platform while NormaliseRootPath below gets it as an argument. Both ways must give the
        // same text.
        FakePlatform fs(c.separator);
        Survey survey(nullptr, nullptr, fs);
        survey.SetRoot(c.path);
        EXPECT_STREQ(survey.rootPath->Text(), c.stored) << c.path;
        // Starts with a text that no case expects, so a call that left the string alone would fail
        // the comparison below. It must be written even when the result is false.
        std::string root = "unchanged";
        // The result tells a path of blanks from a real root, which the stored text alone can't:
        // "/" and "   " are both stored as an empty string, but the first names a folder and gives
        // true.
        EXPECT_EQ(NormaliseRootPath(c.path, c.separator, &root),
                  std::string(c.path).find_first_not_of(' ') != std::string::npos)
            << "only a path of blanks names no folder: [" << c.path << "]";
        EXPECT_EQ(root, c.stored);
    }
}

TEST(Survey, EverySpellingOfTheRootGivesTheSameSurvey) {
    struct Case {
        char separator;
        std::string root;
        std::vector<std::string> spellings;
    } cases[] = {
        {'\\',
         "C:\\R",
         {"C:\\R", "C:\\R\\", "C:\\R/", "C:\\R\\\\", "C:\\R//", "C:\\R ", "C:/R", "C:/R/", "C:\\R.", "C:\\R..."}},
        {'/', "/t/R", {"/t/R", "/t/R/", "/t/R//", "/t//R", "//t/R", "/t/R "}},
    };
    for (const Case& c : cases) {
        // The tree exists under one spelling of the root. A spelling that wasn't brought to it
        // would ask the fake for a folder it doesn't have, and the run would return 0.
        FakePlatform fs(c.separator);
        UsualTypes(fs);
        const std::string sep(1, c.separator);
        fs.Folder(c.root).File(c.root + sep + "a.txt", 10).File(c.root + sep + "b.bmp", 20);
        fs.Folder(c.root + sep + "A").File(c.root + sep + "A" + sep + "c.txt", 30);
        for (const std::string& spelling : c.spellings) {
            Survey survey(nullptr, nullptr, fs);
            ASSERT_EQ(Survey_(survey, spelling.c_str()), 1) << spelling;
            ExpectMatchesReference(survey, fs, c.root);
            EXPECT_EQ(survey.fileCount, 3u) << spelling;
            // Three files but two types: a.txt and c.txt share one, and b.bmp brings the other.
            EXPECT_EQ(TypesOf(survey).size(), 2u) << spelling;
        }
    }
}

TEST(Survey, ConstructorStartsEmpty) {
    FakePlatform fs;
    RecordingProgress progress(&fs);
    Survey survey(nullptr, &progress, fs);
    // Constructing the survey must neither report anything nor ask whether to stop, since a
    // progress may not be ready to answer before a walk.
    EXPECT_TRUE(progress.events.empty());
    EXPECT_EQ(progress.asks, 0);
    EXPECT_EQ(survey.rootPath->NominalLength(), 260);
    EXPECT_EQ(survey.rootPath->Length(), 0);
    EXPECT_EQ(survey.folders->first, nullptr);
    EXPECT_EQ(survey.types->root, nullptr);
    // Neither a capacity nor a total is known before the first run, so the answer is 0.
    EXPECT_EQ(survey.GetCapacityOrTotal(), 0u);
}

TEST(Survey, RootWithThreeFilesOfTwoTypes) {
    FakePlatform fs;
    UsualTypes(fs);
    // c.TXT differs from a.txt in case alone. Both go to one type, with 100 + 1 = 101 bytes, and
    // the pattern "*.txt" is noted once.
    fs.Folder("R").File("R/a.txt", 100).File("R/b.bmp", 2000).File("R/c.TXT", 1);
    TypeIcons icons(fs);
    Survey survey(&icons, nullptr, fs);
    EXPECT_EQ(Survey_(survey, "R"), 1);
    EXPECT_EQ(NamesOf(*survey.folders), std::vector<std::string>{"R"});
    EXPECT_EQ(NamesOf(*survey.rootFolders), std::vector<std::string>{"R"});
    EXPECT_EQ(survey.folders->first->fileCount, 3u);
    EXPECT_EQ(survey.rootFolders->first->fileCount, 3u);
    EXPECT_EQ(survey.foldersSearched, 1u);
    EXPECT_EQ(survey.fileCount, 3u);
    EXPECT_EQ(survey.totalBytes, 2101u);
    std::vector<TallyNode*> types = TypesOf(survey);
    ASSERT_EQ(types.size(), 2u);
    // The tree's order by name, not the order met: the .txt file came first.
    EXPECT_STREQ(types[0]->name->Text(), "Bitmap Image");
    EXPECT_STREQ(types[1]->name->Text(), "Text Document");
    EXPECT_EQ(types[1]->fileCount, 2u);
    EXPECT_EQ(types[1]->totalBytes, 101u);
    EXPECT_EQ(types[1]->patterns, std::vector<std::string>{"*.txt"});
    ExpectMatchesReference(survey, fs, "R");
}

TEST(Survey, FoldersInPreOrderAndRootFoldersGrouped) {
    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/r.txt", 1);
    fs.Folder("R/A").File("R/A/a.txt", 10);
    fs.Folder("R/A/B").File("R/A/B/b.txt", 100).File("R/A/B/b2.log", 1000);
    fs.Folder("R/A/B/D").File("R/A/B/D/d.exe", 7);
    // Added to R after the subfolder A, so the walk returns from A's branch and must count this
    // file for R again. A survey that kept the last folder or group it had entered would put it in
    // the wrong place.
    fs.File("R/z.txt", 2);
    fs.Folder("R/C");
    fs.Folder("R/C/E").File("R/C/E/e.html", 20000);
    fs.Folder("R/empty");
    Survey survey(nullptr, nullptr, fs);
    EXPECT_EQ(Survey_(survey, "R"), 1);
    EXPECT_EQ(NamesOf(*survey.folders),
              (std::vector<std::string>{"R", "R/A", "R/A/B", "R/A/B/D", "R/C", "R/C/E", "R/empty"}));
    EXPECT_EQ(NamesOf(*survey.rootFolders), (std::vector<std::string>{"R", "R/A", "R/C", "R/empty"}));
    std::map<std::string, Sum> groups = SumsOf(*survey.rootFolders);
    // R holds 1 + 2 = 3 bytes of its own, while R/A gathers its whole branch: 10 + 100 + 1000 + 7
    // = 1117. The empty folder still has a row, with zeros.
    EXPECT_EQ(groups["R"], (Sum{2, 3})) << "the root's group holds its own files only";
    EXPECT_EQ(groups["R/A"], (Sum{4, 1117}));
    EXPECT_EQ(groups["R/C"], (Sum{1, 20000}));
    EXPECT_EQ(groups["R/empty"], (Sum{0, 0}));
    ExpectMatchesReference(survey, fs, "R");
}

TEST(Survey, DotFoldersAreSkippedAndDotFilesCounted) {
    FakePlatform fs;
    UsualTypes(fs);
    // A leading dot hides folders, not files: .profile counts, with "profile" as its extension,
    // and README has the empty extension. With the two files in My.Docs the total is 5 + 6 + 7 + 8
    // = 26.
    fs.Folder("R").File("R/.profile", 5).File("R/README", 6);
    fs.Folder("R/.cache").File("R/.cache/x.txt", 1000);
    fs.Folder("R/.cache/deep").File("R/.cache/deep/y.txt", 1000);
    fs.Folder("R/My.Docs").File("R/My.Docs/README", 7).File("R/My.Docs/notes.txt", 8);
    Survey survey(nullptr, nullptr, fs);
    EXPECT_EQ(Survey_(survey, "R"), 1);
    EXPECT_EQ(NamesOf(*survey.folders), (std::vector<std::string>{"R", "R/My.Docs"}));
    // It isn't enough that the dot folder's files are missing from the sums: the platform must not
    // even have been asked to list it.
    for (const std::string& listed : fs.listed) EXPECT_EQ(listed.find(".cache"), std::string::npos) << listed;
    EXPECT_EQ(survey.fileCount, 4u);
    EXPECT_EQ(survey.totalBytes, 26u);
    ASSERT_NE(TypeNamed(survey, "PROFILE File"), nullptr);
    EXPECT_EQ(TypeNamed(survey, "PROFILE File")->patterns, std::vector<std::string>{"*.profile"});
    ASSERT_NE(TypeNamed(survey, "File"), nullptr);
    EXPECT_EQ(TypeNamed(survey, "File")->patterns, std::vector<std::string>{"*."}) << "README has the empty extension";
    EXPECT_EQ(TypeNamed(survey, "File")->fileCount, 2u);
    EXPECT_EQ(survey.dotFoldersLeftOut, 1u) << ".cache, not what it holds";
    ExpectMatchesReference(survey, fs, "R");

    // Asked for, they are surveyed like any other, with all they hold.
    for (uint32_t threads : {1u, 4u}) {
        // A new survey over the same tree, so that nothing but the choice and the thread count
        // differs. The two files under .cache raise the count from 4 to 6.
        Survey withDots(nullptr, nullptr, fs);
        withDots.walkThreads = threads;
        withDots.choices.dotFolders = true;
        EXPECT_EQ(Survey_(withDots, "R"), 1);
        EXPECT_EQ(NamesOf(*withDots.folders),
                  (std::vector<std::string>{"R", "R/.cache", "R/.cache/deep", "R/My.Docs"}));
        EXPECT_EQ(withDots.fileCount, 6u);
        EXPECT_EQ(withDots.dotFoldersLeftOut, 0u);
        ExpectMatchesReference(withDots, fs, "R");
    }
}

TEST(Survey, TwelveLevelsDeepAreAllWalkedAndMoveTheBar) {
    FakePlatform fs;
    UsualTypes(fs);
    std::string path = "R";
    fs.Folder(path).File(path + "/f.txt", 1);
    // Eleven levels below the root make twelve folders with one file each, a single chain that
    // gives several threads little to share out.
    for (int level = 1; level < 12; ++level) {
        path += "/L" + std::to_string(level);
        fs.Folder(path).File(path + "/f.txt", 1);
    }
    for (uint32_t threads : {1u, 4u}) {
        RecordingProgress progress(&fs);
        Survey survey(nullptr, &progress, fs);
        survey.walkThreads = threads;
        // The platform is shared by both rounds, so its log is emptied before each; otherwise the
        // second round would find 24 listings.
        fs.listed.clear();
        survey.SetRoot("R");
        survey.Prepare();
        EXPECT_EQ(survey.Run(), 1);
        EXPECT_EQ(fs.listed.size(), 12u) << "each folder listed once";
        EXPECT_EQ(survey.foldersSearched, 12u);
        EXPECT_EQ(survey.fileCount, 12u);
        // The last update tells how the walk ended, with as many folders done as known.
        const SurveyStanding end = progress.Of("searched").back().standing;
        EXPECT_EQ(end.foldersDone, 12u) << "every depth moves the bar";
        EXPECT_EQ(end.foldersKnown, 12u);
        ExpectMatchesReference(survey, fs, "R");
    }
}

TEST(Survey, TheWalkSaysWhereItStandsFromTheFirstFolder) {
    FakePlatform fs;
    UsualTypes(fs);
    // R/B can't be listed, and .hidden isn't wanted. The first is still a known folder and makes
    // the bar move; the second doesn't appear in what is known.
    fs.Folder("R").File("R/r.txt", 5).Folder("R/A").File("R/A/a.txt", 7).Folder("R/B").Unreadable("R/B");
    fs.Folder("R/.hidden").File("R/.hidden/h.txt", 100);
    fs.tickStep = 60; // every reading of the clock is a new update
    RecordingProgress progress(&fs);
    Survey survey(nullptr, &progress, fs);
    survey.SetRoot("R");
    survey.cancelRequested = 1; // left by an earlier survey
    survey.Prepare();
    EXPECT_TRUE(progress.events.empty()) << "nothing is counted ahead of the walk";
    EXPECT_TRUE(fs.listed.empty());
    EXPECT_EQ(survey.cancelRequested.load(), 0u) << "a flag left set does not stop the next survey";
    // Just one folder failed and the rest is counted, yet the run isn't complete, so the result is
    // 0.
    EXPECT_EQ(survey.Run(), 0) << "R/B cannot be listed";
    // The report is framed: the first event says that the walk began and the last that it ended,
    // with the updates between.
    EXPECT_EQ(progress.Kinds().front(), "walk");
    EXPECT_EQ(progress.Kinds().back(), "ended");
    const std::vector<RecordingProgress::Event> updates = progress.Of("searched");
    ASSERT_GE(updates.size(), 3u);
    // The first folder done is R/A, while the walk is still in R.
    const SurveyStanding first = updates.front().standing;
    // R/A is finished before R, whose listing has it as an entry. The one folder searched is R/A,
    // but the 2 files and 5 + 7 = 12 bytes already include R's own r.txt.
    EXPECT_EQ(first.foldersSearched, 1u);
    EXPECT_EQ(first.files, 2u) << "R's file counts before the walk is done with R";
    EXPECT_EQ(first.bytes, 12u);
    EXPECT_EQ(first.foldersKnown, 3u) << "the root and its sub-folders, once it is listed; not the dot folder";
    EXPECT_EQ(first.foldersDone, 1u);
    // At the end done and searched differ: R/B was attempted and so is done, which lets the bar
    // fill, but it wasn't read and so isn't counted as searched.
    const SurveyStanding end = updates.back().standing;
    EXPECT_EQ(end.foldersSearched, 2u);
    EXPECT_EQ(end.foldersDone, 3u) << "an unreadable folder is done too";
    EXPECT_EQ(end.foldersKnown, 3u);
    EXPECT_EQ(end.files, 2u);
    EXPECT_EQ(end.bytes, 12u);
    EXPECT_EQ(progress.outcomes, std::vector<SurveyOutcome>{SurveyOutcome::Failed});
    EXPECT_EQ(progress.unlisted, std::vector<std::string>{"R/B: access denied"}) << "told as it is met, once";
    // The survey keeps the same problem that the progress was told, with the folder and the reason
    // as separate fields.
    ASSERT_EQ(survey.unlisted.size(), 1u);
    EXPECT_EQ(survey.unlisted[0].folder, "R/B");
    EXPECT_EQ(survey.unlisted[0].problem, ListingProblem::AccessDenied);
    EXPECT_EQ(survey.outcome, SurveyOutcome::Failed);
}

TEST(Survey, RangeIsNotCutAt16Bits) {
    FakePlatform fs;
    fs.Folder("R");
    // With the root there are 70001 folders, past the 65535 that 16 bits hold. Cut to 16 bits the
    // count would read 4465.
    for (int i = 0; i < 70000; ++i) fs.Folder("R/f" + std::to_string(i));
    RecordingProgress progress(&fs);
    Survey survey(nullptr, &progress, fs);
    survey.SetRoot("R");
    survey.Prepare();
    EXPECT_EQ(survey.Run(), 1);
    EXPECT_EQ(progress.Of("searched").back().standing.foldersKnown, 70001u);
    EXPECT_EQ(progress.Positions().back(), 70001u) << "the bar ends exactly full";
}

TEST(Survey, WithoutAProgressTheSurveyRunsAlike) {
    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/a.txt", 3).Folder("R/A").File("R/A/b.txt", 4);
    // Both the icons and the progress may be null; the survey must then skip what it would have
    // told them and still give the same tallies.
    Survey survey(nullptr, nullptr, fs);
    survey.SetRoot("R");
    survey.Prepare();
    EXPECT_EQ(survey.Run(), 1);
    EXPECT_EQ(survey.fileCount, 2u);
    ExpectMatchesReference(survey, fs, "R");
}

TEST(Survey, ProgressComesAtAHumanRateAndEndsExact) {
    // The cases pair a number of folders with how far the clock moves at each reading: a clock
    // that stands still, steps below and above the 50 ms between updates, and a root without
    // subfolders.
    struct Case {
        int folders;
        uint32_t tickStep;
    } cases[] = {{25, 0}, {25, 20}, {25, 60}, {9, 60}, {137, 7}, {137, 1000}, {1, 0}};
    for (const Case& c : cases) {
        FakePlatform fs;
        // 296 ms before the 32-bit counter returns to 0. The time between updates must be taken as
        // an unsigned difference, which stays right across the wrap; comparing the readings
        // themselves would not.
        fs.tick = 4294967000u; // the clock wraps during the walk
        fs.tickStep = c.tickStep;
        fs.Folder("R");
        for (int i = 1; i < c.folders; ++i) fs.Folder("R/d" + std::to_string(i));
        RecordingProgress progress(&fs);
        Survey survey(nullptr, &progress, fs);
        survey.SetRoot("R");
        survey.Prepare();
        std::string label = std::to_string(c.folders) + " folders, ticks of " + std::to_string(c.tickStep);
        ASSERT_EQ(survey.Run(), 1);
        // The question whether to stop isn't held to the rate of the updates: it comes for each
        // folder even if the clock stands still, so that a cancel is noticed soon.
        EXPECT_GE(progress.asks, c.folders) << label << ": asked at least once per folder";
        EXPECT_EQ(progress.Kinds().back(), "ended") << label;
        std::vector<RecordingProgress::Event> updates = progress.Of("searched");
        ASSERT_FALSE(updates.empty()) << label;
        uint32_t last = 0;
        uint32_t lastKnown = 0;
        // The last update is treated apart. It comes however little time has passed and may repeat
        // the count before it, whereas the earlier ones must each bring a larger count.
        for (size_t i = 0; i < updates.size(); ++i) {
            // The end is told even when nothing moved since the last update.
            if (i + 1 < updates.size()) {
                EXPECT_GT(updates[i].value, last) << label << ": the count only grows";
            } else {
                EXPECT_GE(updates[i].value, last) << label;
            }
            last = updates[i].value;
            const SurveyStanding& at = updates[i].standing;
            EXPECT_GE(at.foldersKnown, lastKnown) << label << ": what is known is never forgotten";
            // A folder must be counted as known before it is counted as done, or the bar would
            // pass its end.
            EXPECT_LE(at.foldersDone, at.foldersKnown) << label << ": never more done than known";
            lastKnown = at.foldersKnown;
        }
        EXPECT_EQ(last, static_cast<uint32_t>(c.folders)) << label << ": the final update is exact";
        EXPECT_EQ(lastKnown, static_cast<uint32_t>(c.folders)) << label;
        // Every update but the final one comes at least 50 ms after the one before.
        for (size_t i = 1; i + 1 < updates.size(); ++i)
            EXPECT_GE(updates[i].tick - updates[i - 1].tick, 50u) << label << " update " << i;
        // With a clock that stands still the 50 ms never pass, so the update sent at the end is
        // the one update.
        if (c.tickStep == 0) {
            EXPECT_EQ(updates.size(), 1u) << label << ": only the final update";
        }
        std::vector<uint32_t> positions = progress.Positions();
        // Sorted positions mean that the display never steps back, even though folders become
        // known while the walk goes on.
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << label;
        EXPECT_EQ(positions.back(), static_cast<uint32_t>(c.folders)) << label;
        // When each reading moves the clock by at least 50 ms no update is held back: 25 folders
        // with steps of 60 give 25 positions and one more for the end.
        if (c.tickStep >= 50) {
            EXPECT_EQ(positions.size(), static_cast<size_t>(c.folders) + 1) << label << ": every folder, then the end";
        }
    }
}

TEST(Survey, CancelWhileWalking) {
    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/r1.txt", 1).File("R/r2.txt", 2);
    fs.Folder("R/A").File("R/A/a1.txt", 10).File("R/A/a2.txt", 20);
    fs.Folder("R/A/B").File("R/A/B/b.txt", 100);
    fs.Folder("R/A/B/C").File("R/A/B/C/c.txt", 1000);
    fs.Folder("R/Z").File("R/Z/z.txt", 10000);
    RecordingProgress progress(&fs);
    // Each reading adds a quarter of a second, enough for the elapsed time to pass a whole second
    // even in this short walk.
    fs.tickStep = 250;
    Survey survey(nullptr, &progress, fs);
    int askedAtCancel = 0;
    // Called at each question before the answer is given, so setting cancel here takes effect on
    // that same question. Four files counted means r1, r2, a1 and a2. The number of the question
    // is kept to show below that no further one follows.
    progress.onAsk = [&](int ask) {
        // Asked before R/A/B is entered: every file of R/A counted, R/A/B not begun.
        if (survey.fileCount == 4 && askedAtCancel == 0) {
            progress.cancel = true;
            askedAtCancel = ask;
        }
    };
    survey.SetRoot("R");
    survey.Prepare();
    EXPECT_EQ(survey.Run(), 0);
    EXPECT_EQ(progress.asks, askedAtCancel) << "once told, the survey stops asking";
    EXPECT_EQ(progress.outcomes, std::vector<SurveyOutcome>{SurveyOutcome::Cancelled});
    // R/A/B was next in line and must leave no row, although R/A, which lists it, has been
    // counted. The bytes are those of the four files: 1 + 2 + 10 + 20 = 33.
    EXPECT_EQ(NamesOf(*survey.folders), (std::vector<std::string>{"R", "R/A"}));
    EXPECT_EQ(survey.foldersSearched, 2u) << "folders being left still count";
    EXPECT_EQ(survey.fileCount, 4u);
    EXPECT_EQ(survey.totalBytes, 33u);
    EXPECT_EQ(progress.Positions().back(), 2u);
    EXPECT_GT(survey.elapsedSeconds, 0u) << "the time is set after a cancel too";
    // Like the time, the capacity is still filled in when the walk is cut short, so that a partial
    // result can be shown in full.
    EXPECT_EQ(survey.diskCapacity, fs.capacity);
}

TEST(Survey, AFolderThatCannotBeListedFailsTheRunButNotTheRest) {
    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/r.txt", 1);
    // Files are put into folders that can't be listed, so a survey that found a way to them would
    // show it in the total.
    fs.Folder("R/A").File("R/A/a.txt", 10).Unreadable("R/A");
    fs.Folder("R/B").File("R/B/b.txt", 100);
    fs.Folder("R/B/C").File("R/B/C/c.txt", 1000).Unreadable("R/B/C");
    fs.Folder("R/D").File("R/D/d.txt", 10000);
    RecordingProgress progress(&fs);
    Survey survey(nullptr, &progress, fs);
    survey.SetRoot("R");
    survey.Prepare();
    EXPECT_EQ(survey.Run(), 0);
    EXPECT_EQ(progress.Of("searched").back().standing.foldersKnown, 5u) << "the unreadable folders are known";
    EXPECT_EQ(progress.Of("searched").back().standing.foldersDone, 5u) << "and done";
    // The two closed folders have no row, but R/D, which comes after them, does. What is left is 1
    // + 100 + 10000 = 10101 bytes.
    EXPECT_EQ(NamesOf(*survey.folders), (std::vector<std::string>{"R", "R/B", "R/D"}));
    EXPECT_EQ(survey.foldersSearched, 3u);
    EXPECT_EQ(survey.fileCount, 3u);
    EXPECT_EQ(survey.totalBytes, 10101u);
    ExpectMatchesReference(survey, fs, "R");

    // With a root that can't be listed there is nothing at all: the result is 0 and there are no
    // rows, not even one for the root.
    FakePlatform none;
    Survey nothing(nullptr, nullptr, none);
    EXPECT_EQ(Survey_(nothing, "missing"), 0) << "a root that cannot be listed";
    EXPECT_EQ(nothing.folders->first, nullptr);
    EXPECT_EQ(nothing.foldersSearched, 0u);
}

TEST(Survey, PathsThatWouldNotFitAreSkippedNotCut) {
    // MaxPath 16: "R" + separator + name + terminator fits for names of up to 13 characters.
    struct Case {
        // The names come in pairs of 13 and 14 characters. "R/" with 13 makes 15 and the
        // terminator fills the 16; one more doesn't fit. A folder that doesn't fit isn't counted
        // as known, so known stays at 2, for R and R/after.
        const char* name;
        bool isFolder;
        int32_t result;
        uint32_t known;
        uint32_t files;
        // clang-format off
    } cases[] = {
        {"abcdefghi.txt", false, 1, 2, 3}, {"abcdefghij.txt", false, 0, 2, 2},
        {"folder1234567", true, 1, 3, 2}, {"folder12345678", true, 0, 2, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The second argument is the platform's longest path, with the terminator counted in.
        FakePlatform fs('/', 16);
        UsualTypes(fs);
        fs.Folder("R").File("R/ok.txt", 5);
        std::string path = std::string("R/") + c.name;
        if (c.isFolder) fs.Folder(path);
        else fs.File(path, 9);
        // Added after the entry in question, to show that skipping a path that is too long doesn't
        // end the listing.
        fs.Folder("R/after").File("R/after/a.txt", 11);
        RecordingProgress progress(&fs);
        Survey survey(nullptr, &progress, fs);
        survey.SetRoot("R");
        survey.Prepare();
        EXPECT_EQ(survey.Run(), c.result) << c.name;
        EXPECT_EQ(progress.Of("searched").back().standing.foldersKnown, c.known) << c.name;
        EXPECT_EQ(survey.fileCount, c.files) << c.name << ": the rest is still counted";
        EXPECT_EQ(survey.foldersSearched, c.isFolder && c.result ? 3u : 2u) << c.name;
        // Nothing as long as the limit may reach the platform or a row. A path cut to fit would
        // pass for a different folder or file, so these loops look for the effect of a cut.
        for (const std::string& listed : fs.listed) EXPECT_LT(listed.size(), 16u) << listed;
        for (const std::string& asked : fs.typeNameQueries) EXPECT_LT(asked.size(), 16u) << asked;
        for (TallyNode* n = survey.folders->first; n; n = n->right) EXPECT_LT(n->name->Length(), 16) << n->name->Text();
    }
}

TEST(Survey, LinksToFoldersAreNeverFollowed) {
    FakePlatform fs;
    UsualTypes(fs);
    // The last argument marks a link. For a file it changes nothing in the sums, while the folder
    // on the next line is neither entered nor counted as known. That leaves 1 + 40 + 2 = 43 bytes.
    fs.Folder("R").File("R/a.txt", 1).File("R/link.txt", 40, true);
    fs.Folder("R/loop", true).File("R/loop/inside.txt", 1000);
    fs.Folder("R/real").File("R/real/b.txt", 2);
    RecordingProgress progress(&fs);
    Survey survey(nullptr, &progress, fs);
    survey.SetRoot("R");
    survey.Prepare();
    EXPECT_EQ(survey.Run(), 1);
    EXPECT_EQ(progress.Of("searched").back().standing.foldersKnown, 2u);
    EXPECT_EQ(NamesOf(*survey.folders), (std::vector<std::string>{"R", "R/real"}));
    EXPECT_EQ(std::count(fs.listed.begin(), fs.listed.end(), "R/loop"), 0);
    EXPECT_EQ(survey.fileCount, 3u) << "a link that is not a folder is a file";
    EXPECT_EQ(survey.totalBytes, 43u) << "counted with the size the listing gives";
    ExpectMatchesReference(survey, fs, "R");
}

TEST(Survey, SizesAreSixtyFourBits) {
    // 5,368,709,120 bytes, more than 32 bits can hold. Together with a file of 0xFFFFFFFF, the
    // largest 32-bit value, it shows whether a size, a sum or an average is cut on its way.
    const uint64_t fiveGb = 5ull << 30;
    FakePlatform fs;
    UsualTypes(fs);
    fs.capacity = 2ull << 40;
    fs.Folder("R").File("R/disk.dat", fiveGb).File("R/b.dat", fiveGb).File("R/small.txt", 1);
    fs.Folder("R/A").File("R/A/c.dat", 0xFFFFFFFFull);
    Survey survey(nullptr, nullptr, fs);
    EXPECT_EQ(Survey_(survey, "R"), 1);
    EXPECT_EQ(survey.totalBytes, 2 * fiveGb + 1 + 0xFFFFFFFFull);
    EXPECT_EQ(survey.diskCapacity, 2ull << 40);
    TallyNode* dat = TypeNamed(survey, "DAT File");
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(dat->totalBytes, 2 * fiveGb + 0xFFFFFFFFull);
    // The sum of three files is divided in 64 bits. Cutting it first would give a small and quite
    // believable average.
    EXPECT_EQ(dat->average, (2 * fiveGb + 0xFFFFFFFFull) / 3);
    // The root's group leaves out R/A/c.dat, so it is smaller than both the total and the type's
    // sum.
    EXPECT_EQ(survey.rootFolders->first->totalBytes, 2 * fiveGb + 1);
    ExpectMatchesReference(survey, fs, "R");
}

// Sizes are kept whole to 2^64 - 1, and a sum that would pass it stops
// there and says so, rather than wrapping round to a small number.
TEST(Survey, SizesOfAnyMagnitudeAreWholeAndSumsStopAtTheLargest) {
    // The reference isn't used in this test: its sums would wrap where the survey's stop, so the
    // expected values are written out.
    const uint64_t top = UINT64_MAX;
    FakePlatform fs;
    UsualTypes(fs);
    // Within R the sum still fits: 2^62 + 2^63 - 1 + 3 is 2^62 + 2^63 + 2. Adding the largest
    // size, in R/top, is what goes past the limit, so R's row stays exact while the total is cut
    // off.
    fs.Folder("R").File("R/a.dat", 1ull << 62).File("R/b.dat", (1ull << 63) - 1).File("R/small.txt", 3);
    fs.Folder("R/top").FileOnDisk("R/top/c.dat", top, top);
    Survey whole(nullptr, nullptr, fs);
    // One more byte of a Text Document after the total has reached its limit. That type's own sum
    // is 3 + 1 = 4, since one sum that is full must not affect the others.
    fs.Folder("R/one").File("R/one/d.log", 1);
    ASSERT_EQ(Survey_(whole, "R"), 1);
    EXPECT_EQ(SumsOf(*whole.folders)["R"], (Sum{3, (1ull << 62) + (1ull << 63) + 2, 0}));
    EXPECT_EQ(SumsOf(*whole.folders)["R/top"], (Sum{1, top, top})) << "the largest size, whole";
    EXPECT_EQ(whole.totalBytes, top) << "stopped, not wrapped";
    EXPECT_EQ(whole.totalBytesOnDisk, top);
    EXPECT_TRUE(whole.sizesTooLarge);
    EXPECT_EQ(TypeNamed(whole, "DAT File")->totalBytes, top);
    EXPECT_EQ(TypeNamed(whole, "Text Document")->totalBytes, 4u) << "a sum that fits is exact";

    // Five files of 2^62 - 1 pass 2^64 in one folder.
    FakePlatform five;
    UsualTypes(five);
    five.Folder("R");
    // Four such files come to 2^64 - 4, which still fits; the fifth passes the limit. The cut
    // therefore happens inside a single folder, and its row, group and type must each stop at the
    // largest value.
    for (int i = 0; i < 5; ++i) five.File("R/f" + std::to_string(i) + ".dat", (1ull << 62) - 1);
    for (uint32_t threads : {1u, 4u}) {
        Survey survey(nullptr, nullptr, five);
        survey.walkThreads = threads;
        ASSERT_EQ(Survey_(survey, "R"), 1);
        EXPECT_EQ(survey.fileCount, 5u);
        EXPECT_EQ(survey.totalBytes, top);
        EXPECT_EQ(survey.folders->first->totalBytes, top);
        EXPECT_EQ(survey.rootFolders->first->totalBytes, top);
        EXPECT_EQ(TypeNamed(survey, "DAT File")->totalBytes, top);
        EXPECT_TRUE(survey.sizesTooLarge);
        // A root that can't be listed makes the run fail at once, but the mark left by the run
        // before it must be cleared all the same.
        Survey_(survey, "R/none");
        EXPECT_FALSE(survey.sizesTooLarge) << "each run starts afresh";
    }
}

// A placeholder whose data is elsewhere counts with its size and what it
// takes here, and the survey says how many there are.
TEST(Survey, FilesOnlineOnlyAreCountedWithWhatTheyTakeHere) {
    FakePlatform fs;
    UsualTypes(fs);
    // The arguments are the size, what the file takes on disk, and whether it is online only.
    // pinned.txt has the mark and 4096 bytes here too, so the count must go by the mark and not by
    // an empty place on disk. The sums are 5005300 bytes and 8192 + 4096 = 12288 on disk.
    fs.Folder("R").FileOnDisk("R/cloud.txt", 5000000, 0, true).FileOnDisk("R/here.txt", 5000, 8192);
    fs.Folder("R/A").FileOnDisk("R/A/pinned.txt", 300, 4096, true);
    Survey survey(nullptr, nullptr, fs);
    ASSERT_EQ(Survey_(survey, "R"), 1);
    EXPECT_EQ(survey.onlineOnlyFiles, 2u);
    EXPECT_EQ(survey.totalBytes, 5005300u);
    EXPECT_EQ(survey.totalBytesOnDisk, 12288u);
    EXPECT_EQ(TypeNamed(survey, "Text Document")->bytesOnDisk, 12288u);
    ExpectMatchesReference(survey, fs, "R");
}

// A folder reached again by another path (a bind mount) is walked once, where
// the walk meets it first; the other way in is counted and passed over.
TEST(Survey, AFolderReachedAgainIsWalkedOnceWhereFirstMet) {
    // Whether the mount or the real folder is listed first decides the name of its row: R/a in one
    // case, R/m in the other. The sums are the same in both.
    for (bool mountFirst : {false, true}) {
        FakePlatform fs;
        UsualTypes(fs);
        fs.Folder("R").File("R/top.txt", 1);
        if (mountFirst) fs.BindMount("R/a", "R/m"); // listed before the folder it leads to
        fs.Folder("R/m").File("R/m/x.txt", 10);
        if (!mountFirst) fs.BindMount("R/z", "R/m");
        // The root reached from inside is passed over too.
        fs.BindMount("R/m/up", "R");
        for (uint32_t threads : {1u, 4u}) {
            for (bool prepared : {true, false}) {
                SCOPED_TRACE(std::to_string(threads) + " threads" + (mountFirst ? ", mount first" : "") +
                             (prepared ? "" : ", not prepared"));
                // The set of folders already walked must not depend on Prepare or on which thread
                // reads a folder first. The walk's order decides, so each combination is held
                // against the same reference.
                Survey survey(nullptr, nullptr, fs);
                survey.walkThreads = threads;
                survey.SetRoot("R");
                if (prepared) survey.Prepare();
                ASSERT_EQ(survey.Run(), 1);
                EXPECT_EQ(survey.fileCount, 2u);
                EXPECT_EQ(survey.totalBytes, 11u);
                // One is the second way into R/m, the other is the entry "up", which leads back to
                // R. The entry is met once, since the folder holding it is listed once.
                EXPECT_EQ(survey.repeatedFolders, 2u);
                ExpectMatchesReference(survey, fs, "R");
            }
        }
    }
}

// A folder on another file system is surveyed and counted where that file
// system begins; with one file system it is left out with all it holds, and
// a folder the platform never enters (a mount point) is left out always.
TEST(Survey, OtherFileSystemsAreCountedAndLeftOutWhenAsked) {
    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/top.txt", 1);
    // Four folders cover the cases: one whose volume differs from its parent's, one that shares
    // its parent's foreign volume, one on a third volume inside the second, and one that is back
    // on the root's volume.
    fs.Folder("R/tmp").OnVolume("R/tmp", 2).File("R/tmp/t.txt", 10);
    fs.Folder("R/tmp/inner").OnVolume("R/tmp/inner", 2).File("R/tmp/inner/i.txt", 100);
    fs.Folder("R/tmp/usb").OnVolume("R/tmp/usb", 3).File("R/tmp/usb/u.txt", 1000);
    fs.Folder("R/tmp/back").File("R/tmp/back/b.txt", 10000); // the root's volume again
    fs.MountPoint("R/drive");
    for (bool one : {false, true}) {
        for (uint32_t threads : {1u, 4u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads" + (one ? ", one file system" : ""));
            Survey survey(nullptr, nullptr, fs);
            survey.walkThreads = threads;
            survey.choices.oneFileSystem = one;
            ASSERT_EQ(Survey_(survey, "R"), 1) << "nothing failed";
            EXPECT_EQ(survey.otherFileSystems, one ? 0u : 2u) << "R/tmp and R/tmp/usb";
            EXPECT_EQ(survey.otherFileSystemsLeftOut, one ? 2u : 1u) << "R/tmp and the mount point";
            // With one file system just top.txt is left. R/tmp/back is on the root's volume, but
            // the way to it leads through R/tmp, which isn't entered.
            EXPECT_EQ(survey.totalBytes, one ? 1u : 11111u);
            ExpectMatchesReference(survey, fs, "R");
            if (one) {
                // The text sought ends in a slash, so R/tmp itself may be opened, as it must be to
                // learn its volume, but nothing below it.
                for (const std::string& listed : fs.listed)
                    EXPECT_EQ(listed.find("R/tmp/"), std::string::npos) << "nothing below it is read: " << listed;
            }
            // The platform is shared by the rounds. Without this, listings made while other file
            // systems were allowed would fail the check made when they are not.
            fs.listed.clear();
        }
    }
}

// Every size and every size on disk reads back whole from a listing, with
// its kind, key and identity.
TEST(ListedFolder, EntriesReadBackWhole) {
    struct Case {
        // The cases set the size on disk equal to the size, above it, below it, rounded up to
        // whole blocks, and at 0, with sizes up to the largest 64-bit value. No pair may be
        // changed or rounded by being stored.
        uint64_t size, onDisk;
        bool online;
        bool identified;
    };
    const uint64_t top = UINT64_MAX;
    const Case cases[] = {
        {0, 0, false, false},
        {1, 4096, false, false},
        {4096, 4096, false, true},
        {4097, 8192, false, false},
        {100000, 102400, false, false},
        {100000, 0, false, false},
        {100000, 512, false, true},
        {7, 7, false, false},
        {5000000, 0, true, false},
        {300, 4096, true, true},
        {(1ull << 60) - 1, 0, false, false},
        {1ull << 60, 1ull << 60, false, false},
        {1ull << 62, 4096, false, true},
        {(1ull << 63) - 1, 0, false, false},
        {top, top, false, false},
        {top, 0, true, true},
    };
    ListedFolder folder;
    // The buffer is handed in at the beginning and again at the end, with the entries added
    // between the two. The reader is made after EndEntries, when the entries are complete.
    std::vector<uint8_t> room;
    folder.BeginEntries(room);
    uint32_t key = 0;
    for (const Case& c : cases) {
        // Made from the running key, so each file has an identity of its own and a mix-up between
        // neighbours would show. It must be built before the next line, which moves the key on.
        const FileIdentity identity{key + 9, (1ull << 40) + key};
        // A null identity makes a plain file, any other a linked one. The key passed is the value
        // before the increment: 0, 1000, 2000 and so on.
        folder.AddFile(c.size, c.onDisk, c.online, key++ * 1000, c.identified ? &identity : nullptr);
        if (key == 3) folder.AddSubfolder("sub", "");
    }
    folder.EndEntries(room);
    ListedFolder::Reader reader(folder);
    ListedFolder::Entry entry;
    // Started again so that the second loop works out the same keys and identities as the first,
    // with no need to keep them.
    key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " on disk " + std::to_string(c.onDisk));
        ASSERT_TRUE(reader.Next(entry));
        EXPECT_EQ(entry.kind, c.identified ? ListedFolder::LINKED_FILE : ListedFolder::FILE_ENTRY);
        EXPECT_EQ(entry.size, c.size);
        EXPECT_EQ(entry.bytesOnDisk, c.onDisk);
        EXPECT_EQ(entry.onlineOnly, c.online);
        EXPECT_EQ(entry.key, key * 1000);
        if (c.identified) {
            EXPECT_EQ(entry.identity, (FileIdentity{key + 9, (1ull << 40) + key}));
        }
        // Mirrors the writing loop: the subfolder was added after the third file, so it must come
        // back between the third and the fourth. That shows that entries of different kinds keep
        // their order.
        if (++key == 3) {
            ASSERT_TRUE(reader.Next(entry));
            EXPECT_EQ(entry.kind, ListedFolder::SUBFOLDER);
        }
    }
    EXPECT_FALSE(reader.Next(entry));
}

TEST(IdentitySet, EachIdentityOnceByVolumeAndNumber) {
    IdentitySet set;
    // Insert gives true when the identity is new and false when it is there already; the walk
    // tells first visits from repeats by this.
    EXPECT_TRUE(set.Insert({1, 5}));
    EXPECT_FALSE(set.Insert({1, 5}));
    EXPECT_TRUE(set.Insert({2, 5})) << "the same number on another volume";
    EXPECT_TRUE(set.Insert({1, 0})) << "number 0 is a number too";
    EXPECT_FALSE(set.Insert({1, 0}));
    EXPECT_TRUE(set.Insert({2, 0}));
    // Through many growths, every number is still known, and no other.
    std::mt19937_64 random(3);
    // Begins with the two numbers that volume 1 was given above, so that it agrees with the set
    // from the first comparison on. What was added for volume 2 isn't in it, and must not make a
    // number of volume 1 look known.
    std::set<uint64_t> known{5, 0};
    for (int i = 0; i < 20000; ++i) {
        // Shifting by 0 to 39 bits mixes full 64-bit numbers with ones as small as 25 bits, so
        // that both scattered and low values go through the growing set. The fixed seed makes each
        // run alike.
        const uint64_t number = random() >> (i % 40);
        EXPECT_EQ(set.Insert({1, number}), known.insert(number).second) << number;
    }
    // A second pass after the set has stopped growing: a number lost while its contents were moved
    // would be taken as new here.
    for (uint64_t number : known) EXPECT_FALSE(set.Insert({1, number})) << number;
    set.Clear();
    EXPECT_TRUE(set.Insert({1, 5})) << "forgotten once cleared";
}

TEST(Survey, CapacityFallsBackToTheTotal) {
    // A capacity that is said to be known but is 0 is treated like an unknown one and gives way to
    // the total, 100 + 200 = 300. A capacity of 7, smaller than the files themselves, is kept as
    // the platform gives it.
    struct Case {
        bool known;
        uint64_t capacity;
        uint64_t expected;
    } cases[] = {{true, 1ull << 40, 1ull << 40}, {false, 0, 300}, {true, 0, 300}, {true, 7, 7}};
    for (const Case& c : cases) {
        FakePlatform fs;
        UsualTypes(fs);
        fs.hasCapacity = c.known;
        fs.capacity = c.capacity;
        fs.Folder("R").File("R/a.txt", 100).File("R/b.txt", 200);
        Survey survey(nullptr, nullptr, fs);
        // Given with a separator at the end, which must be gone from the path that reaches the
        // platform.
        survey.SetRoot("R/");
        ASSERT_EQ(survey.Run(), 1);
        EXPECT_EQ(survey.diskCapacity, c.expected) << c.known << " " << c.capacity;
        EXPECT_EQ(survey.GetCapacityOrTotal(), c.expected);
        EXPECT_EQ(fs.capacityQueries, std::vector<std::string>{"R"}) << "the root path is what the platform gets";
    }
}

TEST(Survey, ElapsedTimeSurvivesAWrappingCounter) {
    // The seconds are whole and rounded down, so 999 ms give 0. In the fourth case the clock goes
    // from 4294967000 past the wrap to 125204, and the unsigned difference is still 125500, hence
    // 125 seconds.
    struct Case {
        uint32_t start;
        uint32_t span;
        uint32_t seconds;
    } cases[] = {{0, 0, 0},           {0, 999, 0},
                 {1000, 1000, 1},     {4294967000u, 125500, 125},
                 {4294967295u, 1, 0}, {4294967295u, 3600000, 3600}};
    for (const Case& c : cases) {
        FakePlatform fs;
        fs.Folder("R");
        fs.tick = c.start;
        fs.tickStep = c.span; // no dialog: the clock is read at the start and the end only
        Survey survey(nullptr, nullptr, fs);
        survey.SetRoot("R");
        ASSERT_EQ(survey.Run(), 1);
        // The clock moves at each reading, so one more between the start and the end would add
        // another span to the time and make the expected seconds wrong.
        EXPECT_EQ(fs.tickReadings, 2);
        EXPECT_EQ(survey.elapsedSeconds, c.seconds) << c.start << " + " << c.span;
    }
}

TEST(Survey, StatusTextsInOrder) {
    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/a.txt", 1);
    RecordingStatus status;
    StatusBarProgress progress(&status);
    Survey survey(nullptr, &progress, fs);
    // The second round uses the same survey and progress, to show that the texts come again in
    // full and in order for each run.
    for (int round = 0; round < 2; ++round) {
        status.log.clear();
        Survey_(survey, "R");
        EXPECT_EQ(status.log, (std::vector<std::string>{
                                  "parts 640",
                                  "text Now would be a good time to make a cup of coffee...",
                                  "text ",
                              }))
            << "round " << round;
    }
}

TEST(Survey, FirstFileOfANewTypeBringsItsIcons) {
    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/a.txt", 1).File("R/b.txt", 2).File("R/c.bmp", 3).File("R/d.log", 4);
    fs.Folder("R/A").File("R/A/e.BMP", 5).File("R/A/f.htm", 6);
    // Declared outside the block, as is the platform, so that the handles can still be compared
    // after the survey and its icons are gone.
    std::vector<IconHandle> firstIcons;
    {
        // Made before the survey and so destroyed after it: the survey holds a pointer to it.
        TypeIcons icons(fs);
        Survey survey(&icons, nullptr, fs);
        ASSERT_EQ(Survey_(survey, "R"), 1);
        // The question is asked about the file that brings a new type. b.txt and e.BMP belong to
        // types already met, and so does d.log, which shares its type with the .txt files, so none
        // of them appears here.
        EXPECT_EQ(fs.iconQueries, (std::vector<std::string>{"R/a.txt", "R/c.bmp", "R/A/f.htm"}));
        // Icon numbers follow the order in which the types were met, not the tree's order by name,
        // where Bitmap Image would come first.
        EXPECT_EQ(TypeNamed(survey, "Text Document")->iconNumber, 0);
        EXPECT_EQ(TypeNamed(survey, "Bitmap Image")->iconNumber, 1);
        EXPECT_EQ(TypeNamed(survey, "HTML Document")->iconNumber, 2);
        ASSERT_EQ(icons.Count(), 3u);
        for (int32_t i = 0; i < 3; ++i) {
            // The platform logs the large handle and then the small one for each type, so pair i
            // is at places 2i and 2i + 1.
            EXPECT_EQ(icons.At(i).large, fs.createdIcons[2 * i]) << i;
            EXPECT_EQ(icons.At(i).small, fs.createdIcons[2 * i + 1]) << i;
        }
        // One past the last pair: the answer is an empty pair and not a neighbour's handle.
        EXPECT_EQ(icons.At(3).large, nullptr);
        for (TallyNode* folder = survey.folders->first; folder; folder = folder->right)
            EXPECT_EQ(folder->iconNumber, kNoIcons);
        EXPECT_TRUE(fs.destroyedIcons.empty()) << "the survey keeps the handles for whoever shows its types";

        // The next walk gives the last one's back and numbers its own from 0.
        firstIcons = fs.createdIcons;
        ASSERT_EQ(Survey_(survey, "R"), 1);
        EXPECT_EQ(fs.destroyedIcons, firstIcons);
        EXPECT_EQ(TypeNamed(survey, "Text Document")->iconNumber, 0);
        EXPECT_EQ(icons.Count(), 3u);
    }
    EXPECT_EQ(fs.destroyedIcons, fs.createdIcons) << "every handle is given back once, when the icons go";
}

// Types whose icons the platform says are the same picture share one pair:
// it is fetched and kept once.
TEST(Survey, TypesWithOneIconShareItsImage) {
    FakePlatform fs;
    UsualTypes(fs);
    // Extensions with the same number have the same picture. dat and exe have none, so nothing is
    // known about what they share and each is fetched on its own.
    fs.iconKeys = {{"txt", 3}, {"htm", 3}, {"html", 3}, {"bmp", 5}};
    fs.Folder("R").File("R/a.txt", 1).File("R/b.htm", 2).File("R/c.bmp", 3).File("R/d.dat", 4).File("R/e.exe", 5);
    TypeIcons icons(fs);
    Survey survey(&icons, nullptr, fs);
    ASSERT_EQ(Survey_(survey, "R"), 1);
    EXPECT_EQ(fs.iconQueries, (std::vector<std::string>{"R/a.txt", "R/c.bmp", "R/d.dat", "R/e.exe"}))
        << "HTML Document shows the picture that Text Document brought";
    EXPECT_EQ(TypeNamed(survey, "Text Document")->iconNumber, 0);
    EXPECT_EQ(TypeNamed(survey, "HTML Document")->iconNumber, 0);
    EXPECT_EQ(TypeNamed(survey, "Bitmap Image")->iconNumber, 1);
    EXPECT_EQ(TypeNamed(survey, "DAT File")->iconNumber, 2) << "without a key, each type brings its own";
    EXPECT_EQ(TypeNamed(survey, "application")->iconNumber, 3);
    // Five types but four pairs, because HTML Document uses the number of Text Document.
    EXPECT_EQ(icons.Count(), 4u);

    // Every survey starts afresh, and so do the keys.
    ASSERT_EQ(Survey_(survey, "R"), 1);
    // The numbers of the first run must not be taken over with its keys, since the handles behind
    // them have been given back by now.
    EXPECT_EQ(TypeNamed(survey, "HTML Document")->iconNumber, 0);
    EXPECT_EQ(icons.Count(), 4u);
}

// A type keeps icons only when the platform gives both sizes; a lone one is
// given back at once. (The image lists' refusal is the list's: see
// tests/gui/results_list_test.cpp.)
TEST(Survey, IconsThatAreMissing) {
    struct Case {
        bool large, small;
    } cases[] = {{false, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        FakePlatform fs;
        UsualTypes(fs);
        fs.giveLargeIcons = c.large;
        fs.giveSmallIcons = c.small;
        fs.Folder("R").File("R/a.txt", 1);
        TypeIcons icons(fs);
        Survey survey(&icons, nullptr, fs);
        ASSERT_EQ(Survey_(survey, "R"), 1);
        // A lone size isn't enough: the type gets no number, so a row can't point to a pair with
        // one half empty.
        EXPECT_EQ(TypeNamed(survey, "Text Document")->iconNumber, kNoIcons) << c.large << c.small;
        EXPECT_EQ(icons.Count(), 0u);
        // Whatever was created has been given back at this point, while the icons object still
        // exists, so a lone handle isn't kept until the end.
        EXPECT_EQ(fs.destroyedIcons, fs.createdIcons);
    }

    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/a.txt", 1);
    Survey listless(nullptr, nullptr, fs);
    ASSERT_EQ(Survey_(listless, "R"), 1);
    EXPECT_TRUE(fs.iconQueries.empty()) << "no list, no icons to fetch";
}

namespace {

// The same platform, but asked about every file: each name is its own key.
class PerFilePlatform : public ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
    // The survey asks about a type once for each key, so a key made of the whole file name stops
    // files from sharing an answer by extension. Two files of the same name in different folders
    // would still share one; RandomTree gives no name twice.
    void TypeKey(const char* fileName, std::string* key) const override { key->assign(fileName); }
};

// One type as a user would see it, with its icon number, so that a single comparison of rows
// covers name, extensions, sums and icons.
struct TypeRow {
    std::string name, extensions;
    uint32_t files;
    uint64_t bytes;
    int32_t icon;
    bool operator==(const TypeRow& o) const {
        return name == o.name && extensions == o.extensions && files == o.files && bytes == o.bytes && icon == o.icon;
    }
};

std::ostream& operator<<(std::ostream& out, const TypeRow& r) {
    return out << r.name << " [" << r.extensions << "] " << r.files << " " << r.bytes << " icon " << r.icon;
}

// Rows come in the tree's order. The patterns become one text, with a blank between them, as in
// "*.htm *.html".
std::vector<TypeRow> TypeRows(const Survey& survey) {
    std::vector<TypeRow> rows;
    for (TallyNode* n : TypesOf(survey))
        rows.push_back({n->name->Text(), PatternsText(*n), n->fileCount, n->totalBytes, n->iconNumber});
    return rows;
}

// Builds a tree that depends on the seed alone. The generator's sequence is fixed by the standard
// and is used with plain remainders, not with a distribution, so the tree is the same with each
// library. Two platforms filled from one seed can thus be compared with each other.
void RandomTree(FakePlatform& fs, unsigned seed) {
    std::mt19937 random(seed);
    const char* extensions[] = {"txt", "TXT", "Txt",     "log", "htm", "html", "HTM",
                                "bmp", "",    "profile", "exe", "unk", "UNK",  "dat"};
    std::vector<std::string> folders{"R"};
    fs.Folder("R");
    for (int i = 0; i < 400; ++i) {
        // The reference leads into the vector that push_back may move below. It isn't used after
        // that call, and must not be. As a parent is drawn from all folders so far, files often
        // land in a folder after its subfolders.
        const std::string& parent = folders[random() % folders.size()];
        if (random() % 5 == 0) {
            std::string folder = parent + "/d" + std::to_string(i);
            fs.Folder(folder);
            folders.push_back(folder);
        } else {
            std::string extension = extensions[random() % (sizeof extensions / sizeof *extensions)];
            // About one name in seven begins with a dot. The loop's number makes each name unique
            // in the tree. A name like ".12" with nothing added takes "12" as its extension, just
            // as ".profile" takes "profile".
            std::string name = (random() % 7 == 0 ? "." : "f") + std::to_string(i);
            if (!extension.empty()) name += "." + extension;
            else if (random() % 2) name += ".";
            fs.File(parent + "/" + name, random() % 100000);
        }
    }
}

} // namespace

// A folder's files by type are its own, however the walk goes down into its
// subfolders and back between two files of one type; each type once, in the
// order first met, numbered as the survey first met the types.
TEST(Survey, EachFolderKeepsItsOwnFilesByType) {
    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/a.txt", 5);
    fs.Folder("R/A").File("R/A/x.bmp", 40).File("R/A/y.log", 3);
    fs.Folder("R/A/B").File("R/A/B/z.txt", 600);
    // Comes after the subfolder B in R/A's listing, so the walk has been in B and counted another
    // type there before it returns to a type that R/A already has. Both bitmaps must end in one
    // share, 40 + 2 = 42.
    fs.File("R/A/w.bmp", 2);
    fs.File("R/b.TXT", 7).File("R/c.bmp", 1).File("R/d.htm", 0);
    fs.Folder("R/E");
    Survey survey(nullptr, nullptr, fs);
    ASSERT_EQ(Survey_(survey, "R"), 1);
    struct Share {
        std::string type;
        uint32_t files;
        uint64_t bytes;
    };
    // Vectors and not maps, as the order is part of the promise: R meets .txt, .bmp and .htm in
    // that order. d.htm is empty but still gives a share, with 1 file and 0 bytes.
    const std::map<std::string, std::vector<Share>> expected = {
        {"R", {{"Text Document", 2, 12}, {"Bitmap Image", 1, 1}, {"HTML Document", 1, 0}}},
        {"R/A", {{"Bitmap Image", 2, 42}, {"Text Document", 1, 3}}},
        {"R/A/B", {{"Text Document", 1, 600}}},
        {"R/E", {}},
    };
    for (TallyNode* folder = survey.folders->first; folder != nullptr; folder = folder->right) {
        SCOPED_TRACE(folder->name->Text());
        const std::vector<Share>& want = expected.at(folder->name->Text());
        // Unpacked into a plain vector so that the shares can be counted and taken by index.
        const std::vector<TypeShare> shares = folder->typeShares.Unpacked();
        ASSERT_EQ(shares.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const TallyNode* type = survey.TypeNumbered(shares[i].type);
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(type->name->Text(), want[i].type);
            EXPECT_EQ(shares[i].files, want[i].files);
            EXPECT_EQ(shares[i].bytes, want[i].bytes);
        }
    }
    ASSERT_EQ(survey.TypeCount(), 3u);
    EXPECT_STREQ(survey.TypeNumbered(0)->name->Text(), "Text Document");
    EXPECT_STREQ(survey.TypeNumbered(1)->name->Text(), "Bitmap Image");
    EXPECT_STREQ(survey.TypeNumbered(2)->name->Text(), "HTML Document");
    // One past the last number gives null, which callers use to tell that there is no such type.
    EXPECT_EQ(survey.TypeNumbered(3), nullptr);
    for (uint32_t n = 0; n < 3; ++n) EXPECT_EQ(survey.TypeNumbered(n)->typeNumber, n);
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("random tree " + std::to_string(seed));
        FakePlatform random;
        UsualTypes(random);
        RandomTree(random, seed);
        Survey randomSurvey(nullptr, nullptr, random);
        ASSERT_EQ(Survey_(randomSurvey, "R"), 1);
        ExpectMatchesReference(randomSurvey, random, "R");
    }
}

// Builders of type shares nest as folders do: each finds its own entries
// again after inner ones have come and gone.
// Another thread may look at a survey while it runs, holding its lock: the
// tallies it sees always add up to the totals, the totals only grow, and
// the survey ends with the results of one that nobody looked at.
TEST(Survey, WhatAnotherThreadSeesWhileItRunsAddsUp) {
    for (uint32_t threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        FakePlatform fs;
        UsualTypes(fs);
        RandomTree(fs, 21);
        // Half a millisecond for each listing makes the run long enough for the other thread to
        // look while it is still going on; without it the check on partway could fail by chance.
        fs.onList = [](const std::string&) { std::this_thread::sleep_for(std::chrono::microseconds(500)); };
        TypeIcons icons(fs);
        Survey survey(&icons, nullptr, fs);
        survey.walkThreads = threads;
        std::atomic<bool> over{false};
        // Not atomic, and needn't be: the reader thread alone changes it, and it is read here
        // after that thread has been joined.
        int partway = 0;
        std::thread reader([&] {
            SurveyStanding last;
            while (!over) {
                Sum inFolders, inRootFolders, inTypes;
                uint32_t files = 0;
                uint64_t bytes = 0;
                {
                    // One hold covers the three lists and the totals. Taken in several steps, they
                    // could come from different moments and fail to add up although nothing was
                    // wrong. The comparisons come after the block, so that the walk isn't held up
                    // by them.
                    auto hold = survey.HoldStanding();
                    for (TallyNode* n = survey.folders->first; n != nullptr; n = n->right)
                        inFolders = Sum{inFolders.files + n->fileCount, inFolders.bytes + n->totalBytes};
                    for (TallyNode* n = survey.rootFolders->first; n != nullptr; n = n->right)
                        inRootFolders = Sum{inRootFolders.files + n->fileCount, inRootFolders.bytes + n->totalBytes};
                    for (TallyNode* n : TypesOf(survey))
                        inTypes = Sum{inTypes.files + n->fileCount, inTypes.bytes + n->totalBytes};
                    files = survey.fileCount;
                    bytes = survey.totalBytes;
                }
                EXPECT_EQ(inFolders, (Sum{files, bytes}));
                EXPECT_EQ(inRootFolders, (Sum{files, bytes}));
                EXPECT_EQ(inTypes, (Sum{files, bytes}));
                // Taken after the hold has ended, so it may be further on than the sums above. It
                // is compared just with the standing of the round before, where no number may have
                // gone down.
                const SurveyStanding now = survey.Standing();
                EXPECT_GE(now.files, last.files);
                EXPECT_GE(now.bytes, last.bytes);
                EXPECT_GE(now.foldersKnown, last.foldersKnown);
                EXPECT_GE(now.foldersDone, last.foldersDone);
                EXPECT_LE(now.foldersDone, now.foldersKnown);
                // Counts the looks that fell inside the walk. If there were none, the checks above
                // would have seen just an empty or a finished survey.
                if (now.files > 0 && now.foldersDone < now.foldersKnown) partway += 1;
                last = now;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        survey.SetRoot("R");
        survey.Prepare();
        // The result is kept and checked after the join. A fatal assertion between starting the
        // thread and joining it would leave the function with the thread still running, which ends
        // the program.
        const int32_t result = survey.Run();
        over = true;
        reader.join();
        EXPECT_EQ(result, 1);
        EXPECT_GT(partway, 0) << "seen with files counted and folders left";
        const SurveyStanding end = survey.Standing();
        EXPECT_EQ(end.foldersDone, end.foldersKnown);
        EXPECT_EQ(end.files, survey.fileCount);
        ExpectMatchesReference(survey, fs, "R");
    }
}

TEST(TypeShareBuilder, NestedBuildersKeepTheirOwnEntries) {
    // Shared by the nested builders. A type number used by an inner builder must not make an outer
    // one lose or mix up the entry it has for the same number.
    TypeShareSlots slots;
    TypeShareBuilder parent(slots);
    parent.Add(4, 10);
    std::vector<TypeShare> child, grandchild;
    {
        TypeShareBuilder inner(slots);
        inner.Add(4, 1);
        inner.Add(0, 2);
        {
            TypeShareBuilder innermost(slots);
            innermost.Add(0, 100);
            innermost.Add(0, 100);
            grandchild = innermost.Finish();
            // Finish hands the entries over, so asking again gives nothing and the shares can't be
            // counted twice.
            EXPECT_TRUE(innermost.Finish().empty()) << "finished once";
        }
        // The innermost builder used type 0 as well. This must add to inner's own entry, giving 2
        // files and 2 + 3 = 5 bytes, and not to the 200 bytes of the finished one.
        inner.Add(0, 3);
        child = inner.Finish();
    }
    parent.Add(0, 20);
    parent.Add(4, 30);
    {
        TypeShareBuilder sibling(slots); // finishes as it goes
        sibling.Add(4, 5);
    }
    parent.Add(4, 1);
    const std::vector<TypeShare> own = parent.Finish();
    auto text = [](const std::vector<TypeShare>& shares) {
        std::string out;
        for (const TypeShare& s : shares)
            out += std::to_string(s.type) + ":" + std::to_string(s.files) + "/" + std::to_string(s.bytes) + " ";
        return out;
    };
    // Type 4 stands before type 0 because the parent met it first; shares aren't sorted by number.
    EXPECT_EQ(text(own), "4:3/41 0:1/20 ");
    EXPECT_EQ(text(child), "4:1/1 0:2/5 ");
    EXPECT_EQ(text(grandchild), "0:2/200 ");
    EXPECT_EQ(own.capacity(), own.size()) << "kept at its size";
}

// What the files take on disk adds up as their sizes do, in every tally.
TEST(Survey, BytesOnDiskAddUpInEveryViewAsTheFilesGiveThem) {
    FakePlatform fs;
    UsualTypes(fs);
    RandomTree(fs, 11);
    std::mt19937 random(11);
    // Changes the listings after the tree is built. Survey and reference both read them later, so
    // they see the same values.
    for (auto& [folder, entries] : fs.listings)
        for (fake::Entry& entry : entries) {
            if (entry.isFolder) continue;
            // Nothing (sparse, empty), whole blocks, odd units, bytes that are no unit.
            const uint64_t kinds[] = {0, (entry.size + 4095) / 4096 * 4096, entry.size / 512 * 512 + 1536,
                                      entry.size + 77};
            entry.bytesOnDisk = kinds[random() % 4];
        }
    for (uint32_t threads : {1u, 3u}) {
        Survey survey(nullptr, nullptr, fs);
        survey.walkThreads = threads;
        ASSERT_EQ(Survey_(survey, "R"), 1);
        EXPECT_GT(survey.totalBytesOnDisk, 0u);
        ExpectMatchesReference(survey, fs, "R");
    }
}

TEST(Survey, AskingOncePerExtensionGivesTheSameResults) {
    for (unsigned seed : {1u, 2u, 3u}) {
        // Two platforms with the same tree, each with its own log, so that the questions asked
        // under the two ways of naming types can be counted apart.
        FakePlatform cachedFs;
        UsualTypes(cachedFs);
        RandomTree(cachedFs, seed);
        FakePlatform perFileFs;
        UsualTypes(perFileFs);
        RandomTree(perFileFs, seed);
        // Wraps perFileFs and changes the key alone; the questions still arrive at perFileFs and
        // are logged there.
        PerFilePlatform perFile(perFileFs);

        TypeIcons cachedIcons(cachedFs);
        Survey cached(&cachedIcons, nullptr, cachedFs);
        TypeIcons perFileIcons(perFile);
        Survey everyFile(&perFileIcons, nullptr, perFile);
        ASSERT_EQ(Survey_(cached, "R"), 1);
        ASSERT_EQ(Survey_(everyFile, "R"), 1);

        EXPECT_EQ(TypeRows(cached), TypeRows(everyFile)) << "seed " << seed;
        EXPECT_EQ(SumsOf(*cached.folders), SumsOf(*everyFile.folders));
        EXPECT_EQ(SumsOf(*cached.rootFolders), SumsOf(*everyFile.rootFolders));
        EXPECT_EQ(cached.fileCount, everyFile.fileCount);
        EXPECT_EQ(cached.totalBytes, everyFile.totalBytes);
        // Each type's icons are asked once, about a file of the extension
        // that brought the type.
        auto extensions = [](const std::vector<std::string>& paths) {
            std::vector<std::string> found;
            for (const std::string& path : paths) found.push_back(ExtensionOf(path.c_str()));
            return found;
        };
        EXPECT_EQ(extensions(cachedFs.iconQueries), extensions(perFileFs.iconQueries));
        ExpectMatchesReference(cached, cachedFs, "R");

        // Works out from the listings how many questions are to be expected. Folders below a dot
        // folder are passed over because the survey doesn't list them by default; RandomTree makes
        // none, so here each file counts.
        std::set<std::string> distinct;
        size_t files = 0;
        for (const auto& [folder, entries] : cachedFs.listings)
            for (const fake::Entry& e : entries)
                if (!e.isFolder && folder.find("/.") == std::string::npos) {
                    distinct.insert(fake::LowerExtension(e.name));
                    ++files;
                }
        EXPECT_EQ(cachedFs.typeNameQueries.size(), distinct.size())
            << "once per distinct extension, whether the shell names it or not";
        EXPECT_EQ(perFileFs.typeNameQueries.size(), files) << "once per file";
    }
}

TEST(Survey, AFileThePlatformCannotNameCountsUnderItsExtensionsName) {
    // Asked for every file, the platform misses one: that file alone goes
    // under the extension's own name.
    FakePlatform perFileFs;
    UsualTypes(perFileFs);
    perFileFs.Folder("R").File("R/a.txt", 1).File("R/b.txt", 10).File("R/c.txt", 100);
    // The platform knows the type of .txt but has no answer for this one path. As each name is its
    // own key here, b.txt and c.txt are asked about on their own and aren't affected.
    perFileFs.untypedPaths.insert("R/a.txt");
    PerFilePlatform perFile(perFileFs);
    TypeIcons icons(perFile);
    Survey survey(&icons, nullptr, perFile);
    ASSERT_EQ(Survey_(survey, "R"), 1);
    EXPECT_EQ(survey.fileCount, 3u) << "no file is dropped";
    EXPECT_EQ(survey.totalBytes, 111u);
    // "TXT File" has icon 0 because a.txt was met first, though its row comes second by name. The
    // other two files make 10 + 100 = 110 bytes.
    EXPECT_EQ(TypeRows(survey),
              (std::vector<TypeRow>{{"Text Document", "*.txt", 2, 110, 1}, {"TXT File", "*.txt", 1, 1, 0}}));
    EXPECT_EQ(perFileFs.typeNameQueries.size(), 3u);

    // Where names go by extension, the first answer, none too, holds for it.
    FakePlatform fs;
    fs.Type("txt", "Text Document");
    // a.qq gets no name and b.QQ has the same key, so it isn't asked about again: having no answer
    // is remembered like an answer. Both go to "QQ File", with 1 + 10 = 11 bytes.
    fs.Folder("R").File("R/a.qq", 1).File("R/b.QQ", 10).File("R/c.txt", 100);
    TypeIcons byExtensionIcons(fs);
    Survey byExtension(&byExtensionIcons, nullptr, fs);
    ASSERT_EQ(Survey_(byExtension, "R"), 1);
    EXPECT_EQ(TypeRows(byExtension),
              (std::vector<TypeRow>{{"QQ File", "*.qq", 2, 11, 0}, {"Text Document", "*.txt", 1, 100, 1}}));
    EXPECT_EQ(fs.typeNameQueries, (std::vector<std::string>{"R/a.qq", "R/c.txt"}));
}

TEST(Survey, TheTreeDecidesWhichNamesAreOneType) {
    FakePlatform fs;
    fs.Type("htm", "HTML Document").Type("html", "HTML Document").Type("txt", "Text Document");
    // These names differ from "Text Document" in case alone. They are taken as one type, which
    // keeps the spelling met first, and the patterns are added in the order met: 4 + 8 + 16 = 28
    // bytes in 3 files.
    fs.Type("text", "TEXT DOCUMENT").Type("md", "text document");
    fs.Folder("R").File("R/a.htm", 1).File("R/b.html", 2).File("R/c.txt", 4).File("R/d.text", 8).File("R/e.md", 16);
    TypeIcons icons(fs);
    Survey survey(&icons, nullptr, fs);
    ASSERT_EQ(Survey_(survey, "R"), 1);
    std::vector<TypeRow> expected{{"HTML Document", "*.htm *.html", 2, 3, 0},
                                  {"Text Document", "*.txt *.text *.md", 3, 28, 1}};
    EXPECT_EQ(TypeRows(survey), expected);
    EXPECT_EQ(fs.iconQueries.size(), 2u);
}

TEST(Survey, EachRunStartsAfresh) {
    FakePlatform fs;
    fs.Type("txt", "Text Document");
    fs.Folder("R").File("R/a.txt", 10).Folder("R/A").File("R/A/b.txt", 20);
    TypeIcons icons(fs);
    Survey survey(&icons, nullptr, fs);
    ASSERT_EQ(Survey_(survey, "R"), 1);
    fs.Type("txt", "Plain Text"); // what the platform says may change between surveys
    ASSERT_EQ(Survey_(survey, "R"), 1);
    EXPECT_EQ(TypeRows(survey), (std::vector<TypeRow>{{"Plain Text", "*.txt", 2, 30, 0}}));
    EXPECT_EQ(icons.Count(), 1u) << "the icons are the last run's only";
    EXPECT_EQ(NamesOf(*survey.folders), (std::vector<std::string>{"R", "R/A"}));
    EXPECT_EQ(survey.foldersSearched, 2u);
    EXPECT_EQ(survey.fileCount, 2u);
    EXPECT_EQ(survey.totalBytes, 30u);
    // One question for txt in each of the two runs. Just one would mean that the old name had been
    // kept in spite of the change.
    EXPECT_EQ(fs.typeNameQueries.size(), 2u) << "the cache is cleared at every run";
}

TEST(Survey, FoldersArePulledFromThePlatformOncePerSurvey) {
    struct Case {
        bool prepared;
        uint32_t threads;
    } cases[] = {{true, 1}, {false, 1}, {true, 4}, {false, 4}};
    for (const Case& c : cases) {
        const std::string label = std::string(c.prepared ? "prepared" : "not prepared") + ", " +
                                  std::to_string(c.threads) + " threads";
        FakePlatform fs;
        UsualTypes(fs);
        RandomTree(fs, 11);
        // A chain added to the random tree, so that deep folders are covered as well as broad
        // ones.
        std::string deep = "R/d0";
        fs.Folder(deep);
        // The path grows inside the first call and is used by the second. This rests on the C++17
        // rule that the object of a call is evaluated before the call's arguments, so File already
        // sees the longer path.
        for (int level = 0; level < 10; ++level) fs.Folder(deep += "/x").File(deep + "/f.txt", level);
        RecordingProgress progress(&fs);
        TypeIcons icons(fs);
        Survey survey(&icons, &progress, fs);
        survey.walkThreads = c.threads;
        survey.SetRoot("R");
        if (c.prepared) survey.Prepare();
        ASSERT_EQ(survey.Run(), 1) << label;
        ExpectMatchesReference(survey, fs, "R");

        // Counted by path, since a total alone could hide one folder listed twice and another left
        // out.
        std::map<std::string, int> times;
        for (const std::string& folder : fs.listed) times[folder] += 1;
        for (const auto& [folder, count] : times) EXPECT_EQ(count, 1) << label << ": " << folder;
        // Ties the number of listings to the folders that the reference walks, so a dot folder
        // read and then thrown away would show.
        EXPECT_EQ(times.size(), ReferenceOf(fs, "R").folders.size()) << label << ": only the folders walked";
    }
}

TEST(Survey, WhatAStoppedWalkDidNotReachIsNotReplayedLater) {
    FakePlatform fs;
    UsualTypes(fs);
    fs.Folder("R").File("R/a.txt", 1).Folder("R/A").File("R/A/b.txt", 2);
    RecordingProgress progress(&fs);
    Survey survey(nullptr, &progress, fs);
    survey.SetRoot("R");
    survey.Prepare();
    progress.cancel = true; // as the walk begins
    ASSERT_EQ(survey.Run(), 0);
    // With the answer already set to stop, the walk ends before the root has a row.
    EXPECT_EQ(survey.folders->first, nullptr);

    fs.File("R/A/new.txt", 40); // the tree changes before the next walk
    progress.cancel = false;
    // Run is called here without Prepare, which is what clears the flag in the usual sequence, so
    // the test has to do it.
    survey.cancelRequested = 0;
    ASSERT_EQ(survey.Run(), 1);
    ExpectMatchesReference(survey, fs, "R");
    // 1 + 2 + 40 = 43: the new file is found, so the folders are read again and nothing read
    // before the stop is used.
    EXPECT_EQ(survey.totalBytes, 43u);
}

TEST(Survey, FilesWithoutATypeCountUnderTheNameOfTheirExtension) {
    FakePlatform fs;
    fs.Type("txt", "Text Document");
    // .unknown and .UNKNOWN meet under one made-up name with 50 + 60 = 110 bytes, and README,
    // without an extension, under "File". The icon numbers below follow the walk: txt 0, unknown
    // 1, README 2, qq 3.
    fs.Folder("R").File("R/a.txt", 1).File("R/b.unknown", 50).File("R/c.UNKNOWN", 60).File("R/README", 7);
    fs.Folder("R/A").File("R/A/d.qq", 100);
    TypeIcons icons(fs);
    Survey survey(&icons, nullptr, fs);
    EXPECT_EQ(Survey_(survey, "R"), 1);
    ExpectMatchesReference(survey, fs, "R");
    EXPECT_EQ(survey.fileCount, 5u);
    EXPECT_EQ(survey.totalBytes, 218u);
    std::vector<TypeRow> expected{{"File", "*.", 1, 7, 2},
                                  {"QQ File", "*.qq", 1, 100, 3},
                                  {"Text Document", "*.txt", 1, 1, 0},
                                  {"UNKNOWN File", "*.unknown", 2, 110, 1}};
    EXPECT_EQ(TypeRows(survey), expected);
}

TEST(Survey, FallbackTypeNames) {
    // What follows the last dot is the extension, so archive.tar.gz gives GZ. It is put in
    // capitals and " File" is added; with no extension, or with nothing after the dot, the name is
    // just "File".
    struct Case {
        const char* fileName;
        const char* typeName;
        // clang-format off
    } cases[] = {
        {"x.bmp", "BMP File"},   {"Photo.Jpeg", "JPEG File"}, {"archive.tar.gz", "GZ File"},
        {"README", "File"},      {".profile", "PROFILE File"}, {"trailing.", "File"},
        {"caf\xc3\xa9.\xc3\xa9t", "\xc3\x89T File"}, // every script's letters, as on Windows
        {"x.\xce\xb1\xff", "\xce\x91\xff File"},        // a byte of no character stays
    };
    // clang-format on
    for (const Case& c : cases) {
        char typeName[80];
        FallbackTypeName(c.fileName, typeName);
        EXPECT_STREQ(typeName, c.typeName) << c.fileName;
    }
    const std::string longExtension = "x." + std::string(100, 'e');
    char typeName[80];
    FallbackTypeName(longExtension.c_str(), typeName);
    // Of the hundred letters 74 remain: with the 5 characters of " File" that makes 79, and the
    // terminator fills the 80. The extension is cut and not the ending.
    EXPECT_EQ(std::string(typeName), std::string(74, 'E') + " File") << "cut to fit 79 characters";
}

TEST(Survey, AListingThatEndsEarlyFailsTheRunAndKeepsWhatItRead) {
    struct Case {
        const char* failing;
        bool prepared;
    } cases[] = {{"R/A", true}, {"R/A", false}, {"R", true}, {"R", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + (c.prepared ? ", prepared" : ", not prepared"));
        FakePlatform fs;
        UsualTypes(fs);
        // R's entries are r1, A, r2 and r3, in that order. With two entries read from R, the walk
        // still learns of A and must go into it.
        fs.Folder("R").File("R/r1.txt", 1).Folder("R/A").File("R/r2.txt", 2).File("R/r3.txt", 4);
        fs.File("R/A/a1.txt", 10).File("R/A/a2.txt", 20).File("R/A/a3.txt", 40).File("R/A/a4.txt", 80);
        // The root stops after its first two entries (r1 and A), A after two files.
        fs.FailAfter(c.failing, 2);
        RecordingProgress progress(&fs);
        Survey survey(nullptr, &progress, fs);
        survey.SetRoot("R");
        if (c.prepared) survey.Prepare();
        EXPECT_EQ(survey.Run(), 0) << "a folder not read whole is no complete survey";
        // A folder read in part counts as searched and keeps its row, unlike one that can't be
        // opened at all.
        EXPECT_EQ(survey.foldersSearched, 2u);
        const bool rootFails = std::string(c.failing) == "R";
        // Five files in both cases, but not the same ones: r1 with four from A makes 1 + 150 = 151
        // bytes, while three from R with two from A make 7 + 30 = 37.
        EXPECT_EQ(survey.fileCount, 5u);
        EXPECT_EQ(survey.totalBytes, rootFails ? 151u : 37u) << "what the listings gave before they stopped";
        std::map<std::string, Sum> sums = SumsOf(*survey.folders);
        EXPECT_EQ(sums["R/A"], rootFails ? (Sum{4, 150}) : (Sum{2, 30}));
        // What the listing gave before it stopped serves the walk: no folder is listed twice.
        EXPECT_EQ(std::count(fs.listed.begin(), fs.listed.end(), c.failing), 1);
    }
}

// An entry the platform lists but cannot read has no size to count: its
// folder is named as not read whole, once, and everything else counts.
TEST(Survey, AnEntryThatCannotBeReadFailsTheRunAndNamesItsFolder) {
    const std::vector<std::string> inRoot{"R/r2.txt", "R/B"}; // a file, and an entry of unknown kind
    const std::vector<std::string> inA{"R/A/lost1.txt", "R/A/lost2.bmp"};
    // Each case gives the entries that can't be read, how the survey is run, and what must come
    // out: the one problem told, the rows, the sum of R/A and the total. In the first, r1, r2, a1,
    // c and b are left, 1 + 2 + 10 + 100 + 400 = 513 bytes.
    struct Case {
        const std::vector<std::string>* unreadable;
        bool prepared;
        uint32_t threads;
        bool aEndsEarly; // the listing of R/A also stops after its first two entries
        const char* told;
        std::vector<std::string> folders;
        Sum a, total;
    } cases[] = {
        {&inA, true, 1, false, "R/A: an entry could not be read", {"R", "R/A", "R/A/C", "R/B"}, {1, 10}, {5, 513}},
        {&inA, false, 1, false, "R/A: an entry could not be read", {"R", "R/A", "R/A/C", "R/B"}, {1, 10}, {5, 513}},
        {&inA, true, 4, false, "R/A: an entry could not be read", {"R", "R/A", "R/A/C", "R/B"}, {1, 10}, {5, 513}},
        // Of an entry whose kind is unknown nothing is entered.
        {&inRoot, true, 1, false, "R: an entry could not be read", {"R", "R/A", "R/A/C"}, {3, 3010}, {5, 3111}},
        {&inRoot, false, 4, false, "R: an entry could not be read", {"R", "R/A", "R/A/C"}, {3, 3010}, {5, 3111}},
        // The listing's stop is the greater loss: it is what is named.
        {&inA, true, 1, true, "R/A: listing ended early", {"R", "R/A", "R/B"}, {1, 10}, {4, 413}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.told) + (c.prepared ? ", prepared, " : ", not prepared, ") +
                     std::to_string(c.threads) + " threads");
        FakePlatform fs;
        UsualTypes(fs);
        // Set on the platform before the survey is made, where other tests set the number on the
        // survey itself.
        fs.walkThreads = c.threads;
        fs.Folder("R").File("R/r1.txt", 1).File("R/r2.txt", 2).Folder("R/A").Folder("R/B").File("R/B/b.txt", 400);
        fs.File("R/A/lost1.txt", 1000).File("R/A/a1.txt", 10).File("R/A/lost2.bmp", 2000).Folder("R/A/C");
        fs.File("R/A/C/c.txt", 100);
        for (const std::string& path : *c.unreadable) fs.UnreadableEntry(path);
        if (c.aEndsEarly) fs.FailAfter("R/A", 2);
        RecordingProgress progress(&fs);
        Survey survey(nullptr, &progress, fs);
        survey.SetRoot("R");
        if (c.prepared) survey.Prepare();
        EXPECT_EQ(survey.Run(), 0) << "a total that leaves out a file is no complete survey";
        EXPECT_EQ(survey.outcome, SurveyOutcome::Failed);
        // R/A holds two entries that can't be read, yet the folder is named once.
        EXPECT_EQ(progress.unlisted, std::vector<std::string>{c.told}) << "its folder once, with the reason";
        ASSERT_EQ(survey.unlisted.size(), 1u);
        // Puts folder and reason together in the form that the progress was told, so both records
        // are held against the same text.
        EXPECT_EQ(survey.unlisted[0].folder + ": " + ListingProblemText(survey.unlisted[0].problem), c.told);
        EXPECT_EQ(NamesOf(*survey.folders), c.folders);
        EXPECT_EQ(SumsOf(*survey.folders)["R/A"], c.a);
        EXPECT_EQ((Sum{survey.fileCount, survey.totalBytes}), c.total) << "what could be read, and nothing else";
    }
}

TEST(Survey, AFolderThatItsLongNameDoesNotOpenIsWalkedByItsShortName) {
    FakePlatform fs('\\', 260);
    UsualTypes(fs);
    fs.Folder("C:\\R").File("C:\\R\\a.txt", 1);
    fs.Folder("C:\\R\\quo\"te folder").File("C:\\R\\quo\"te folder\\b.txt", 10);
    fs.Folder("C:\\R\\quo\"te folder\\inner").File("C:\\R\\quo\"te folder\\inner\\c.txt", 100);
    // The listing names the folder in full, but opening it works by the short name alone. The
    // survey must try that name before it calls the folder closed.
    fs.OpensOnlyByShortName("C:\\R\\quo\"te folder", "QUO_~DT4");
    fs.Folder("C:\\R\\no short").File("C:\\R\\no short\\d.txt", 1000).Unreadable("C:\\R\\no short");
    RecordingProgress progress(&fs);
    Survey survey(nullptr, &progress, fs);
    survey.SetRoot("C:\\R");
    survey.Prepare();
    EXPECT_EQ(survey.Run(), 0) << "the folder without a short name still fails";
    EXPECT_EQ(progress.Of("searched").back().standing.foldersKnown, 4u);
    // The row has the name that opened the folder, and the paths below are built on it; a path
    // through the long name couldn't be opened.
    EXPECT_EQ(NamesOf(*survey.folders),
              (std::vector<std::string>{"C:\\R", "C:\\R\\QUO_~DT4", "C:\\R\\QUO_~DT4\\inner"}));
    EXPECT_EQ(SumsOf(*survey.rootFolders)["C:\\R\\QUO_~DT4"], (Sum{2, 110}));
    EXPECT_EQ(survey.fileCount, 3u);
    EXPECT_EQ(std::count(fs.listed.begin(), fs.listed.end(), "C:\\R\\QUO_~DT4"), 1)
        << "what was read by the short name serves the walk";
}

TEST(Survey, AFileWithSeveralNamesCountsOnceAtTheFirstNameMet) {
    FakePlatform fs;
    UsualTypes(fs);
    // The last argument is the file's identity; names with the same number are one file. The first
    // name met in walk order keeps the size, so R has 100 + 1 = 101 bytes and the later names for
    // 5 add nothing.
    fs.Folder("R").HardLink("R/a.txt", 100, 5).File("R/plain.txt", 1);
    fs.Folder("R/B").HardLink("R/B/again.txt", 100, 5).HardLink("R/B/other.dat", 7, 6);
    fs.HardLink("R/B/third.txt", 100, 5);
    fs.Folder("R/C").HardLink("R/C/other.log", 7, 6);
    Survey survey(nullptr, nullptr, fs);
    ASSERT_EQ(Survey_(survey, "R"), 1);
    EXPECT_EQ(survey.fileCount, 3u);
    EXPECT_EQ(survey.totalBytes, 108u);
    // again.txt and third.txt repeat file 5, and other.log repeats file 6. R/C holds nothing else
    // and so ends with a row of zeros.
    EXPECT_EQ(survey.repeatedLinks, 3u);
    std::map<std::string, Sum> folders = SumsOf(*survey.folders);
    EXPECT_EQ(folders["R"], (Sum{2, 101}));
    EXPECT_EQ(folders["R/B"], (Sum{1, 7})) << "other.dat is the first name of its file";
    EXPECT_EQ(folders["R/C"], (Sum{0, 0}));
    Sum types;
    for (TallyNode* node : TypesOf(survey)) types = Sum{types.files + node->fileCount, types.bytes + node->totalBytes};
    EXPECT_EQ(types, (Sum{3, 108}));
    EXPECT_EQ(TypeNamed(survey, "Text Document")->totalBytes, 101u) << "nor is a second name's type counted";

    // Run again without Prepare: the identities met must be forgotten at the start, or each of the
    // linked files would now count as a repeat.
    ASSERT_EQ(survey.Run(), 1);
    EXPECT_EQ(survey.repeatedLinks, 3u) << "each run counts afresh";
    EXPECT_EQ(survey.fileCount, 3u);
}

// The pre-count is where most of the listing happens: a cancel during it, by
// the progress's answer or by the flag set from elsewhere, stops it at once,
// and the walk that follows ends before it begins.
TEST(Survey, CancelWhileListingKeepsWhatWasCounted) {
    // The two ways to stop: the progress answers the survey's question with a stop, or other code
    // sets the survey's flag directly. Both must leave the same result.
    enum Way { ANSWER, FLAG };
    for (Way way : {ANSWER, FLAG}) {
        SCOPED_TRACE(way == ANSWER ? "the progress says stop" : "the flag is set");
        FakePlatform fs;
        UsualTypes(fs);
        fs.Folder("R").File("R/a.txt", 1);
        for (const char* name : {"A", "B", "C"}) {
            std::string folder = std::string("R/") + name;
            fs.Folder(folder).File(folder + "/f.txt", 10).Folder(folder + "/deep").File(folder + "/deep/g.txt", 100);
        }
        RecordingProgress progress(&fs);
        Survey survey(nullptr, &progress, fs);
        // The listing is held at R/B, where the user cancels.
        fs.onList = [&](const std::string& folder) {
            if (folder != "R/B") return;
            if (way == ANSWER) progress.cancel = true;
            else survey.cancelRequested = 1;
        };
        survey.SetRoot("R");
        survey.Prepare();
        EXPECT_EQ(survey.Run(), 0);
        EXPECT_EQ(fs.listed, (std::vector<std::string>{"R", "R/A", "R/A/deep", "R/B"}))
            << "nothing listed after the cancel";
        const std::vector<std::string> walked = NamesOf(*survey.folders);
        // Three rows at least, because whether R/B, whose listing was under way at the cancel,
        // still gets one is left open. What came before it is fixed.
        ASSERT_GE(walked.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(walked.begin(), walked.begin() + 3),
                  (std::vector<std::string>{"R", "R/A", "R/A/deep"}));
        // R/a.txt, R/A/f.txt and R/A/deep/g.txt: 1 + 10 + 100 = 111 bytes. Nothing of R/B is
        // counted.
        EXPECT_EQ(survey.fileCount, 3u) << "every file before the cancel counted";
        EXPECT_EQ(survey.totalBytes, 111u);
        EXPECT_TRUE(survey.unlisted.empty()) << "a stop on request is no folder's problem";
        EXPECT_EQ(progress.outcomes, std::vector<SurveyOutcome>{SurveyOutcome::Cancelled});
        const SurveyStanding end = progress.Of("searched").back().standing;
        EXPECT_EQ(end.files, 3u);
        EXPECT_LT(end.foldersDone, end.foldersKnown) << "R/C at least was known and not done";

        // The next survey starts afresh.
        fs.onList = nullptr;
        progress.cancel = false;
        // The flag isn't reset by hand: Survey_ calls Prepare, which clears it.
        EXPECT_EQ(Survey_(survey, "R"), 1);
        ExpectMatchesReference(survey, fs, "R");
    }
}

TEST(Survey, TheTimeTakenCountsFromPrepare) {
    // The wait lies between Prepare and Run. 2100 ms count as 2 seconds for a prepared survey and
    // as 0 for one that wasn't, whose time begins with Run.
    struct Case {
        bool prepared;
        uint32_t msBeforeRun;  // between Prepare and Run
        uint32_t msPerReading; // every reading of the clock
        uint32_t seconds;
    } cases[] = {
        {true, 2100, 0, 2},
        {true, 0, 0, 0},
        {false, 2100, 0, 0}, // not prepared: the time is the walk's
        {true, 1200, 300, 1},
    };
    for (const Case& c : cases) {
        FakePlatform fs;
        UsualTypes(fs);
        fs.Folder("R").File("R/a.txt", 1).Folder("R/A").File("R/A/b.txt", 2).Folder("R/B");
        fs.tickStep = c.msPerReading;
        Survey survey(nullptr, nullptr, fs);
        survey.SetRoot("R");
        if (c.prepared) survey.Prepare();
        // Moves the clock directly, so the wait is there whether the clock also moves at each
        // reading or stands still.
        fs.tick += c.msBeforeRun;
        ASSERT_EQ(survey.Run(), 1);
        EXPECT_EQ(survey.elapsedSeconds, c.seconds) << c.prepared << " " << c.msBeforeRun << " " << c.msPerReading;
    }
}

// The dialog's counter and the report's line: the folders searched, in tens;
// only a change is worth sending.
TEST(ProgressCounter, SearchedInTens) {
    ProgressCounter counter;
    // The steps run in order on one counter, since whether a value is a change depends on the one
    // before: 19 after 10 shows the same tens and isn't worth sending, 25 is.
    struct Step {
        const char* call; // walk or searched
        uint32_t value;
        bool changed;
        const char* text;
    } steps[] = {
        {"walk", 0, true, "0 directories searched"},
        {"searched", 9, false, "0 directories searched"},
        {"searched", 10, true, "10 directories searched"},
        {"searched", 19, false, "10 directories searched"},
        {"searched", 25, true, "20 directories searched"},
        {"searched", 4294967295u, true, "4,294,967,290 directories searched"},
        {"walk", 0, true, "0 directories searched"}, // the next survey
        {"searched", 3, false, "0 directories searched"},
    };
    for (const Step& step : steps) {
        // WalkBegan goes back to 0 and reports a change even if the text already read 0, as in the
        // first step, so each walk sends a first text.
        bool changed = std::string(step.call) == "walk" ? counter.WalkBegan() : counter.Searched(step.value);
        EXPECT_EQ(changed, step.changed) << step.call << " " << step.value;
        EXPECT_EQ(counter.Text(), step.text) << step.call << " " << step.value;
    }
}

// The bar: the folders done of those known, in any range, never past full.
TEST(ProgressBar, DoneOfKnown) {
    // The position is the range times done by known, rounded down: 1000 * 3 / 7 gives 428, and
    // 70000 of 70001 gives 999, so the bar isn't full before the last folder. More done than known
    // stops at full, and nothing known gives 0. The last case needs a product wider than 32 bits.
    struct Case {
        uint32_t done, known;
        int32_t range, position;
    } cases[] = {
        {0, 0, 1000, 0},
        {0, 1, 1000, 0},
        {1, 1, 1000, 1000},
        {5, 10, 1000, 500},
        {3, 7, 1000, 428},
        {9, 7, 1000, 1000},
        {1, 3, 0, 0},
        {70000, 70001, 1000, 999},
        {4294967295u, 4294967295u, 1000, 1000},
        {2147483647u, 4294967295u, 65535, 32767},
    };
    for (const Case& c : cases) {
        SurveyStanding standing;
        standing.foldersDone = c.done;
        standing.foldersKnown = c.known;
        EXPECT_EQ(BarPosition(standing, c.range), c.position) << c.done << " of " << c.known;
    }
}

namespace {

// A tree with every kind of awkward entry: files after sub-folders, hard
// links across folders, a folder that opens only by its short name, one that
// cannot be listed, one that stops part way, one with entries that cannot be
// read, a path that does not fit, dot
// folders and a chain deeper than the counted depths.
void AwkwardTree(FakePlatform& fs, unsigned seed) {
    // The random tree comes first, so the awkward entries stand after it in R. The platform must
    // be made with a longest path of 300, as the long name below is there to exceed it.
    RandomTree(fs, seed);
    fs.Folder("R/links").HardLink("R/links/a.txt", 100, 5).HardLink("R/links/b.dat", 7, 6);
    fs.Folder("R/links/later").HardLink("R/links/later/c.txt", 100, 5);
    // Identity 6 again, listed in R after the folder links. The walk has by then met
    // R/links/b.dat, so this name is the repeat although it lies higher up.
    fs.HardLink("R/d0.log", 7, 6);
    fs.Folder("R/short").File("R/short/s.txt", 3).OpensOnlyByShortName("R/short", "SHORT~1");
    fs.Folder("R/closed").File("R/closed/x.txt", 9).Unreadable("R/closed");
    fs.Folder("R/stops").File("R/stops/1.txt", 1).File("R/stops/2.txt", 2).File("R/stops/3.txt", 4);
    fs.FailAfter("R/stops", 2);
    fs.Folder("R/unread").File("R/unread/kept.txt", 5).File("R/unread/lost.txt", 6).File("R/unread/lost.bmp", 7);
    fs.UnreadableEntry("R/unread/lost.txt").UnreadableEntry("R/unread/lost.bmp");
    // 306 characters with "R/" and ".txt", too long for the platform, so this one file fails and
    // is named among the problems.
    fs.File("R/" + std::string(300, 'n') + ".txt", 11);
    std::string deep = "R/deep";
    fs.Folder(deep);
    for (int level = 0; level < 12; ++level) {
        // As in the chain above, File relies on the path having been lengthened by the first call.
        fs.Folder(deep += "/L" + std::to_string(level)).File(deep + "/f.TXT", level).File(deep + "/g.bmp", 1);
        // The identities 6, 7 and 8 in turn. 6 belongs to R/links/b.dat, so it is a repeat from
        // the first level on, though the sizes differ: the identity decides. 7 and 8 count once
        // each, at the levels where they are first met.
        fs.HardLink(deep + "/h.htm", 50, 6 + static_cast<uint64_t>(level % 3));
    }
    fs.File("R/after-all.htm", 13);
    // What the walk passes over or counts once: a folder reached again, a
    // dot folder, another file system and a mount point; and files that take
    // something else on disk, or are not here.
    fs.BindMount("R/deep/L0/L1/L2/L3/again", "R/links");
    fs.Folder("R/.hidden").File("R/.hidden/h.txt", 17);
    fs.Folder("R/other").OnVolume("R/other", 4).FileOnDisk("R/other/o.txt", 1000, 4096);
    fs.MountPoint("R/deep/L0/L1/drive");
    fs.FileOnDisk("R/deep/L0/L1/L2/cloud.txt", 90000, 0, true).FileOnDisk("R/links/odd.bin", 5, 1536);
}

// Everything a survey shows, copied into plain values, so that two surveys can be compared after
// their nodes and platforms are gone.
struct Outcome {
    int32_t result;
    std::vector<TypeRow> types;
    std::map<std::string, std::map<std::string, Sum>> typeShares;
    // unlisted is the survey's own record of its problems and told is what the progress heard;
    // both are compared between runs.
    std::vector<std::string> folders, rootFolders, iconExtensions, unlisted, told;
    std::map<std::string, Sum> folderSums, rootSums;
    uint32_t files, searched, known, repeatedLinks, repeatedFolders, dotFolders, otherFileSystems, leftOut, online;
    uint64_t bytes, bytesOnDisk;
    std::vector<uint32_t> positions;
};

// Builds tree, platform and survey anew for each call, so that two outcomes share nothing but the
// seed. The order in which problems and types are met is part of what is compared.
Outcome SurveyWith(unsigned seed, uint32_t threads, bool prepared) {
    // A longest path of 300 lets the deep chain through and turns the long name away.
    FakePlatform fs('/', 300);
    UsualTypes(fs);
    AwkwardTree(fs, seed);
    RecordingProgress progress(&fs);
    TypeIcons icons(fs);
    Survey survey(&icons, &progress, fs);
    survey.walkThreads = threads;
    survey.SetRoot("R");
    if (prepared) survey.Prepare();
    Outcome o;
    o.result = survey.Run();
    o.types = TypeRows(survey);
    o.typeShares = TypeSharesOf(survey);
    o.folders = NamesOf(*survey.folders);
    o.rootFolders = NamesOf(*survey.rootFolders);
    o.folderSums = SumsOf(*survey.folders);
    o.rootSums = SumsOf(*survey.rootFolders);
    // Only the extension is kept from each question about icons, in the order asked, which also
    // shows the order in which the types were met.
    for (const std::string& path : fs.iconQueries) o.iconExtensions.push_back(ExtensionOf(path.c_str()));
    o.files = survey.fileCount;
    o.bytes = survey.totalBytes;
    o.searched = survey.foldersSearched;
    o.known = progress.Of("searched").back().standing.foldersKnown;
    o.repeatedLinks = survey.repeatedLinks;
    o.repeatedFolders = survey.repeatedFolders;
    o.dotFolders = survey.dotFoldersLeftOut;
    o.otherFileSystems = survey.otherFileSystems;
    o.leftOut = survey.otherFileSystemsLeftOut;
    o.online = survey.onlineOnlyFiles;
    o.bytesOnDisk = survey.totalBytesOnDisk;
    o.positions = progress.Positions();
    for (const Survey::UnlistedFolder& u : survey.unlisted)
        o.unlisted.push_back(u.folder + ": " + ListingProblemText(u.problem));
    o.told = progress.unlisted;
    return o;
}

} // namespace

// However many threads list the folders, the walk takes them in the one
// order: every view, total and first-met name is the single thread's.
TEST(Survey, ListingThreadsChangeNothingInTheResults) {
    for (unsigned seed : {3u, 4u, 5u}) {
        for (bool prepared : {true, false}) {
            // The run with one thread is the yardstick. The assertions after it make sure that the
            // tree really gave each awkward case; without them the comparisons could agree on
            // nothing much.
            const Outcome alone = SurveyWith(seed, 1, prepared);
            ASSERT_EQ(alone.result, 0) << "the tree holds failures";
            ASSERT_GT(alone.repeatedLinks, 0u);
            ASSERT_EQ(alone.repeatedFolders, 1u);
            ASSERT_EQ(alone.dotFolders, 1u);
            ASSERT_EQ(alone.otherFileSystems, 1u);
            ASSERT_EQ(alone.leftOut, 1u);
            ASSERT_EQ(alone.online, 1u);
            ASSERT_GT(alone.folders.size(), 20u);
            ASSERT_EQ(alone.unlisted.size(), 4u)
                << "the closed folder, the one that stops, the one with unreadable entries and the long name";
            for (uint32_t threads : {2u, 4u, 8u}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads" +
                             (prepared ? "" : ", not prepared"));
                const Outcome many = SurveyWith(seed, threads, prepared);
                EXPECT_EQ(many.result, alone.result);
                EXPECT_EQ(many.types, alone.types);
                EXPECT_EQ(many.typeShares, alone.typeShares) << "each folder's files by type";
                EXPECT_EQ(many.folders, alone.folders);
                EXPECT_EQ(many.rootFolders, alone.rootFolders);
                EXPECT_EQ(many.folderSums, alone.folderSums);
                EXPECT_EQ(many.rootSums, alone.rootSums);
                EXPECT_EQ(many.iconExtensions, alone.iconExtensions);
                EXPECT_EQ(many.files, alone.files);
                EXPECT_EQ(many.bytes, alone.bytes);
                EXPECT_EQ(many.searched, alone.searched);
                EXPECT_EQ(many.known, alone.known);
                EXPECT_EQ(many.repeatedLinks, alone.repeatedLinks);
                EXPECT_EQ(many.repeatedFolders, alone.repeatedFolders);
                EXPECT_EQ(many.dotFolders, alone.dotFolders);
                EXPECT_EQ(many.otherFileSystems, alone.otherFileSystems);
                EXPECT_EQ(many.leftOut, alone.leftOut);
                EXPECT_EQ(many.online, alone.online);
                EXPECT_EQ(many.bytesOnDisk, alone.bytesOnDisk);
                // Just the last position is compared, not the updates on the way to it.
                EXPECT_EQ(many.positions.back(), alone.positions.back());
                EXPECT_EQ(many.unlisted, alone.unlisted) << "each problem named once, in the walk's order";
                EXPECT_EQ(many.told, alone.told);
            }
        }
    }
}

// A cancel reaches the listing threads as well as the walk: the survey ends
// at once, keeps what it counted, and the next one starts afresh.
TEST(Survey, CancelStopsTheListingThreads) {
    for (bool duringCount : {true, false}) {
        SCOPED_TRACE(duringCount ? "while the threads list" : "while walking");
        // The tree needs the limit of 300, as in SurveyWith, whose result for the same seed is
        // used at the end.
        FakePlatform fs('/', 300);
        UsualTypes(fs);
        AwkwardTree(fs, 9);
        RecordingProgress progress(&fs);
        Survey survey(nullptr, &progress, fs);
        survey.walkThreads = 4;
        // Every listing thread's listing after the tenth waits until the
        // cancel is seen; the survey's own thread, which may list too, goes on.
        std::atomic<int> listings{0};
        // The thread that runs this test also calls Run. It must not wait in the hook below: it
        // asks the progress and so brings about the cancel that the others wait for, and holding
        // it would leave them all waiting.
        const std::thread::id surveyThread = std::this_thread::get_id();
        fs.onList = [&](const std::string&) {
            // Held threads are let go when the survey raises its own flag. They therefore depend
            // on the survey passing the progress's answer on to that flag at once, and not when
            // the walk ends.
            if (++listings > 10 && duringCount && std::this_thread::get_id() != surveyThread) {
                while (survey.cancelRequested == 0) std::this_thread::yield();
            }
        };
        progress.onAsk = [&](int) {
            // In the first case the cancel comes once more than ten listings have begun, in the
            // second once a folder has been searched, when the walk has results to keep.
            if (duringCount ? listings > 10 : survey.foldersSearched > 0) progress.cancel = true;
        };
        survey.SetRoot("R");
        survey.Prepare();
        EXPECT_EQ(survey.Run(), 0);
        EXPECT_EQ(progress.outcomes, std::vector<SurveyOutcome>{SurveyOutcome::Cancelled});
        Sum folders;
        for (TallyNode* n = survey.folders->first; n != nullptr; n = n->right) folders.files += n->fileCount;
        // The rows must agree with the total even when the walk is broken off, so a file may not
        // be added to one and not yet to the other.
        EXPECT_EQ(folders.files, survey.fileCount) << "what was counted adds up";

        // The hooks are taken off before the second run; the progress would otherwise be told to
        // cancel again.
        fs.onList = nullptr;
        progress.onAsk = nullptr;
        progress.cancel = false;
        survey.SetRoot("R");
        survey.Prepare();
        EXPECT_EQ(survey.Run(), 0) << "the tree holds failures";
        // Compared with a new survey of the same seed by one thread, so that anything left over
        // from the cancelled run would show as a missing or an extra row.
        EXPECT_EQ(NamesOf(*survey.folders), SurveyWith(9, 1, true).folders);
    }
}
