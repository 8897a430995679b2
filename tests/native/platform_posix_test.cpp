// The POSIX platform on real folders, alone and under a real survey.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform.h"
#include "engine/survey.h"
#include "failing_stat.h"
#include "fake_platform.h"
#include "forwarding_platform.h"
#include "run_report.h"
#include "temp_tree.h"

namespace fs = std::filesystem;

namespace {

using TempTree = temp::Tree;

// What each folder holds by itself, by full path, as an independent walk
// with the survey's rules sees it: symbolic links are never followed and
// count with their own size; folders whose name starts with '.' are skipped.
struct Reference {
    struct Folder {
        uint32_t files = 0;
        uint64_t bytes = 0;
    };
    std::map<std::string, Folder> folders;
    uint32_t files = 0;
    uint64_t bytes = 0;
};

void ReferenceWalk(const fs::path& folder, Reference* reference) {
    // Asking for the entry creates it, so a folder without files is still in the map. The
    // reference stays valid while the recursion below inserts more, because std::map does not move
    // its elements.
    Reference::Folder& own = reference->folders[folder.string()];
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // symlink_status looks at the entry itself, so a link to a folder is no directory here: it
        // is counted as a file and the walk cannot be caught in a loop.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_directory(status)) {
            // Only folders are tested for the dot, so a file such as .profile is counted.
            if (entry.path().filename().string()[0] != '.') ReferenceWalk(entry.path(), reference);
            continue;
        }
        struct stat st;
        ASSERT_EQ(0, lstat(entry.path().c_str(), &st)) << entry.path();
        own.files += 1;
        own.bytes += static_cast<uint64_t>(st.st_size);
        reference->files += 1;
        reference->bytes += static_cast<uint64_t>(st.st_size);
    }
}

// Follows the chain of folder nodes from first through right and makes it comparable with
// Reference::folders. A path that came twice would leave one entry, so the number of folders
// searched has to be compared separately.
std::map<std::string, Reference::Folder> FolderTallies(const Survey& survey) {
    std::map<std::string, Reference::Folder> tallies;
    for (const TallyNode* node = survey.folders->first; node != nullptr; node = node->right) {
        tallies[node->name->Text()] = Reference::Folder{node->fileCount, node->totalBytes};
    }
    return tallies;
}

// EXPECT_EQ on two tally maps needs this for its elements, and the operator below prints them when
// they differ.
bool operator==(const Reference::Folder& a, const Reference::Folder& b) {
    return a.files == b.files && a.bytes == b.bytes;
}

std::ostream& operator<<(std::ostream& out, const Reference::Folder& f) {
    return out << "{" << f.files << " files, " << f.bytes << " bytes}";
}

// SetRoot and Prepare come before Run, whose result is returned: the tests expect 1 for a survey
// read whole and 0 when some folder or entry could not be read.
int32_t SurveyOf(Survey& survey, const std::string& root) {
    survey.SetRoot(root.c_str());
    survey.Prepare();
    return survey.Run();
}

struct Listed {
    bool isFolder;
    bool isLink;
    uint64_t size;
};

// A folder that cannot be listed comes back as an empty map, which differs from an empty folder:
// that one still gives '.' and '..'.
std::map<std::string, Listed> ListAll(Platform& platform, const std::string& folder) {
    std::map<std::string, Listed> listed;
    std::unique_ptr<FolderListing> listing = platform.List(folder.c_str(), nullptr);
    if (!listing) return listed;
    FolderEntry entry;
    while (listing->Next(entry)) listed[entry.name] = Listed{entry.isFolder, entry.isLink, entry.size};
    return listed;
}

// The platform with one folder made unlistable, as a folder without read
// permission would be for an ordinary user.
class Unlistable final : public ForwardingPlatform {
public:
    Unlistable(Platform& inner, std::string refused) : ForwardingPlatform(inner), refused(std::move(refused)) {}
    std::unique_ptr<FolderListing> List(const char* folder, ListingProblem* problem) override {
        // Only the exact path is refused. Folders below it would list, but a walk learns of them
        // through this listing alone and never gets there.
        if (folder != refused) return inner.List(folder, problem);
        if (problem != nullptr) *problem = ListingProblem::AccessDenied;
        return nullptr;
    }

private:
    std::string refused;
};

std::string TypeNameOf(const std::string& fileName) {
    char typeName[80] = {};
    // The made-up folder does not exist, so the type has to come from the name and not from the
    // contents.
    if (!DefaultPlatform().GetTypeName(("/nowhere/" + fileName).c_str(), fileName.c_str(), typeName, nullptr)) {
        return "<none>";
    }
    return typeName;
}

// The database's description of a content type, as the list shows it.
std::string Description(const char* contentType) {
    gchar* description = g_content_type_get_description(contentType);
    std::string name = description != nullptr ? description : "";
    g_free(description);
    // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// Runs `child` in a forked process, so that what it changes of the process
// (the open-file limit, a call filter) stays the child's; `told` is what it
// returned, and the child must have exited well.
void RunInChildProcess(const std::function<std::string()>& child, std::string* told) {
    int report[2];
    ASSERT_EQ(0, pipe(report));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(report[0]);
        const std::string text = child();
        const ssize_t written = write(report[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(report[1]);
    told->clear();
    char buffer[4096];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
        told->append(buffer, static_cast<size_t>(got));
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

TEST(PosixPlatform, ListingGivesEachEntrysKindAndOwnSize) {
    TempTree tree;
    const uint64_t sizes[] = {0, 1, 1023, 1024, 1025, 65537};
    for (uint64_t size : sizes) tree.File("size " + std::to_string(size), size);
    tree.Folder("sub");
    // Link takes the text the link holds first and its name second; the target need not exist.
    tree.Link("size 65537", "file link");
    tree.Link("sub", "folder link");
    tree.Link("missing target", "dangling link");

    const std::map<std::string, Listed> listed = ListAll(DefaultPlatform(), tree.root);
    ASSERT_EQ(listed.size(), 6u + 4u + 2u) << "the files, the folder, three links, '.' and '..'";
    for (const auto& [name, entry] : listed) {
        struct stat st;
        ASSERT_EQ(0, lstat(tree.Path(name).c_str(), &st)) << name;
        EXPECT_EQ(entry.isFolder, S_ISDIR(st.st_mode)) << name;
        EXPECT_EQ(entry.isLink, S_ISLNK(st.st_mode)) << name;
        if (!entry.isFolder) {
            EXPECT_EQ(entry.size, static_cast<uint64_t>(st.st_size)) << name;
        }
    }
    for (uint64_t size : sizes) EXPECT_EQ(listed.at("size " + std::to_string(size)).size, size);
    // A link counts with its own size, the length of the path it holds.
    EXPECT_EQ(listed.at("file link").size, std::string("size 65537").size());
    EXPECT_TRUE(listed.at("folder link").isLink);
    EXPECT_FALSE(listed.at("folder link").isFolder);
}

TEST(PosixPlatform, ListingFailsForWhatIsNoFolder) {
    TempTree tree;
    tree.File("plain", 3);
    const std::string cases[] = {tree.Path("plain"), tree.Path("absent"), tree.Path("absent/deeper")};
    for (const std::string& folder : cases) {
        EXPECT_EQ(DefaultPlatform().List(folder.c_str(), nullptr), nullptr) << folder;
    }
}

TEST(PosixPlatform, EmptyPathListsTheFileSystemRoot) {
    std::set<std::string> expected{".", ".."};
    for (const fs::directory_entry& entry : fs::directory_iterator("/")) {
        expected.insert(entry.path().filename().string());
    }
    std::set<std::string> listed;
    for (const auto& [name, entry] : ListAll(DefaultPlatform(), "")) listed.insert(name);
    EXPECT_EQ(listed, expected);
}

TEST(PosixPlatform, SurveyCountsWhatAnIndependentWalkCounts) {
    TempTree tree;
    // Odd names, the same name in two folders, an empty folder, a dot file,
    // a dot folder, and links that must not be followed (one is a loop).
    tree.Folder("with space/inner");
    tree.Folder("punct;,'()[]{}!#$%&+=@^~");
    tree.Folder("why? not");
    tree.Folder("caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac");
    tree.Folder("empty");
    tree.Folder(".hidden");
    tree.File("top.txt", 1025);
    tree.File(".profile", 17);
    tree.File("README", 1023);
    tree.File("with space/a b.txt", 65537);
    tree.File("with space/inner/top.txt", 1024);
    tree.File("punct;,'()[]{}!#$%&+=@^~/x,y;z.dat", 1);
    tree.File("why? not/what?.txt", 2048);
    tree.File("why? not/*.c", 3);
    tree.File("caf\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac/\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt", 7);
    tree.File(".hidden/never counted.txt", 999);
    tree.Link("top.txt", "link to top");
    tree.Link("with space", "link to folder");
    tree.Link(".", "loop");
    tree.Link("..", "with space/inner/up");

    Reference reference;
    ReferenceWalk(tree.root, &reference);
    ASSERT_EQ(reference.folders.size(), 8u);

    TypeIcons icons(DefaultPlatform());
    Survey survey(&icons, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.root), 1);
    EXPECT_EQ(survey.fileCount, reference.files);
    EXPECT_EQ(survey.totalBytes, reference.bytes);
    EXPECT_EQ(survey.foldersSearched, reference.folders.size());
    EXPECT_EQ(FolderTallies(survey), reference.folders);
    EXPECT_EQ(survey.folders->first->name->Text(), tree.root) << "the root comes first";

    uint32_t typedFiles = 0;
    uint64_t typedBytes = 0;
    struct Sum final : RowSink {
        void AddRow(TallyNode* node, int) override {
            *files += node->fileCount;
            *bytes += node->totalBytes;
        }
        uint32_t* files;
        uint64_t* bytes;
    } sum;
    sum.files = &typedFiles;
    sum.bytes = &typedBytes;
    survey.types->ForEachInOrder(sum);
    EXPECT_EQ(typedFiles, reference.files) << "every file has a type natively";
    EXPECT_EQ(typedBytes, reference.bytes);
}

TEST(PosixPlatform, SparseFileOfFiveGigabytesCountsWhole) {
    TempTree tree;
    // 5 x 2^30 is 5368709120; cut to 32 bits it would come out as 1073741824. The file is sparse,
    // so the size that counts is its length and not the blocks it occupies.
    const uint64_t five = 5ull << 30;
    tree.SparseFile("disk.img", five);
    tree.File("small.txt", 10);

    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.root), 1);
    EXPECT_EQ(survey.totalBytes, five + 10);
    EXPECT_EQ(survey.folders->first->totalBytes, five + 10);
    EXPECT_GE(survey.diskCapacity, fs::space(tree.root).capacity);
}

TEST(PosixPlatform, TreeDeeperThanTwoHundredSixtyIsSurveyedWhole) {
    TempTree tree;
    std::string relative;
    // Twelve names of 30 characters and 11 separators make 371 characters below the root, well
    // past 260 wherever the tree stands.
    const int levels = 12;
    for (int level = 0; level < levels; ++level) {
        relative += (level == 0 ? "" : "/") + std::string(30, static_cast<char>('a' + level));
    }
    tree.Folder(relative);
    tree.File(relative + "/deepest.txt", 4321);
    ASSERT_GT(tree.Path(relative).size(), 260u);

    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.root), 1);
    EXPECT_EQ(survey.foldersSearched, static_cast<uint32_t>(levels + 1));
    EXPECT_EQ(survey.fileCount, 1u);
    const std::map<std::string, Reference::Folder> tallies = FolderTallies(survey);
    ASSERT_EQ(tallies.count(tree.Path(relative)), 1u);
    EXPECT_EQ(tallies.at(tree.Path(relative)), (Reference::Folder{1, 4321}));
}

// The walk holds no listing open while it goes deeper: with the open-file
// limit at 32, a chain of 2,000 folders is surveyed whole. The survey runs
// in a child process, so the limit stays the child's.
TEST(PosixPlatform, ChainDeeperThanTheOpenFileLimitIsSurveyedWhole) {
    TempTree tree;
    const int levels = 2000;
    ASSERT_TRUE(tree.Chain("a", levels, "f.txt"));
    std::string told;
    ASSERT_NO_FATAL_FAILURE(RunInChildProcess(
        [&] {
            // Soft and hard limit are both lowered. One descriptor held per level would run out
            // after about 30 folders.
            const rlimit limit{32, 32};
            // Zeros stay if the limit cannot be set, so the checks fail instead of passing without
            // the limit.
            uint32_t figures[3] = {0, 0, 0};
            if (setrlimit(RLIMIT_NOFILE, &limit) == 0) {
                Survey survey(nullptr, nullptr, DefaultPlatform());
                figures[0] = static_cast<uint32_t>(SurveyOf(survey, tree.root));
                figures[1] = survey.foldersSearched;
                figures[2] = survey.fileCount;
            }
            return std::string(reinterpret_cast<const char*>(figures), sizeof figures);
        },
        &told));
    uint32_t figures[3] = {9, 9, 9};
    ASSERT_EQ(told.size(), sizeof figures);
    std::memcpy(figures, told.data(), sizeof figures);
    EXPECT_EQ(figures[0], 1u) << "the survey completed";
    EXPECT_EQ(figures[1], static_cast<uint32_t>(levels + 1));
    // Chain puts a file in each folder it makes but none in the root, so there is one file fewer
    // than folders.
    EXPECT_EQ(figures[2], static_cast<uint32_t>(levels));
}

// What the kernel answers when the listing measures an entry decides: a name
// gone since it was listed is no file to count, any other failure leaves the
// entry's folder not read whole, named with the reason, and the folders
// below are still walked. Every entry but a folder's is measured, so here
// every folder that holds one fails.
TEST(PosixPlatform, AnEntryThatCannotBeMeasuredLeavesItsFolderNotReadWhole) {
    if (!failing_stat::kAvailable) GTEST_SKIP() << "no call filter for this machine";
    TempTree tree;
    tree.File("top.txt", 10);
    tree.Folder("A");
    tree.File("A/a.txt", 20);
    tree.Link("a.txt", "A/link");
    tree.Folder("B/C");
    const std::string unread = ": an entry could not be read";
    // The root and A each hold something that must be measured; B holds only a folder and C
    // nothing, so those two are read whole. A fails twice, for its file and its link, yet is
    // expected once. With ENOENT the entries are taken as gone and the survey still returns 1.
    struct Case {
        int error;
        std::vector<std::string> told; // the result, then each folder not read whole as the walk met it
    } cases[] = {
        {EIO, {"0", tree.root + unread, tree.Path("A") + unread}},
        {EACCES, {"0", tree.root + unread, tree.Path("A") + unread}},
        {ENOMEM, {"0", tree.root + unread, tree.Path("A") + unread}},
        {ENOENT, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        std::string text;
        ASSERT_NO_FATAL_FAILURE(RunInChildProcess(
            [&] {
                // This text is returned if the filter could not be installed, and then shows up in
                // the comparison.
                std::string told = "the kernel took no filter\n";
                if (failing_stat::FailEntryStats(c.error)) {
                    Survey survey(nullptr, nullptr, DefaultPlatform());
                    told = std::to_string(SurveyOf(survey, tree.root)) + "\n";
                    for (const Survey::UnlistedFolder& u : survey.unlisted)
                        told += u.folder + ": " + ListingProblemText(u.problem) + "\n";
                    // The set sorts the paths, since the order in which A and B are met depends on
                    // the listing; the expected list is written in the same sorted order.
                    std::set<std::string> folders;
                    for (const TallyNode* n = survey.folders->first; n != nullptr; n = n->right)
                        folders.insert(n->name->Text());
                    for (const std::string& folder : folders) told += "folder " + folder + "\n";
                    told += "files " + std::to_string(survey.fileCount) + " bytes " +
                            std::to_string(survey.totalBytes) + "\n";
                }
                return told;
            },
            &text));
        std::vector<std::string> expected = c.told;
        for (const char* folder : {"", "/A", "/B", "/B/C"}) expected.push_back("folder " + tree.root + folder);
        expected.push_back("files 0 bytes 0"); // no entry but a folder could be measured
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        EXPECT_EQ(lines, expected);
    }
}

// Natively a file with several names is counted once, at the first name the
// walk meets; a file with one name, or a link to another, counts as itself.
TEST(PosixPlatform, HardLinkedFilesCountOnce) {
    TempTree tree;
    tree.Folder("a");
    tree.Folder("b");
    tree.File("a/data.bin", 5000);
    tree.File("a/single.txt", 7);
    // data.bin gets three names, one in a and two in b, all for the same 5000 bytes.
    fs::create_hard_link(tree.Path("a/data.bin"), tree.Path("b/copy.bin"));
    fs::create_hard_link(tree.Path("a/data.bin"), tree.Path("b/again.txt"));
    tree.Link("../a/single.txt", "b/symbolic.txt");

    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.root), 1);
    const uint64_t linkSize = fs::symlink_status(tree.Path("b/symbolic.txt")).type() == fs::file_type::symlink
                                  ? static_cast<uint64_t>(fs::read_symlink(tree.Path("b/symbolic.txt")).string().size())
                                  : 0;
    // The three are data.bin under one name, single.txt and the symbolic link; the other two names
    // of data.bin are the repeated ones.
    EXPECT_EQ(survey.fileCount, 3u);
    EXPECT_EQ(survey.totalBytes, 5007u + linkSize);
    EXPECT_EQ(survey.repeatedLinks, 2u);
    // Which of the two folders meets the file first is the listing's order.
    const bool aFirst = std::string(survey.folders->first->right->name->Text()) == tree.Path("a");
    const auto tallies = FolderTallies(survey);
    // If a is walked first it holds both of its files, 5007 bytes, and b only the symbolic link.
    // Otherwise b takes the 5000 bytes under one of its two names and a is left with single.txt, 7
    // bytes.
    EXPECT_EQ(tallies.at(tree.Path("a")), (Reference::Folder{aFirst ? 2u : 1u, aFirst ? 5007u : 7u}));
    EXPECT_EQ(tallies.at(tree.Path("b")), (Reference::Folder{aFirst ? 1u : 2u, (aFirst ? 0u : 5000u) + linkSize}));

    // Entered from the other side, the first name met is another one.
    Survey fromB(nullptr, nullptr, DefaultPlatform());
    // A new survey starts with no links remembered, so data.bin is counted again: one of its names
    // in b counts and the other is the single repeat.
    ASSERT_EQ(SurveyOf(fromB, tree.Path("b")), 1);
    EXPECT_EQ(fromB.fileCount, 2u);
    EXPECT_EQ(fromB.totalBytes, 5000u + linkSize);
    EXPECT_EQ(fromB.repeatedLinks, 1u);
}

TEST(PosixPlatform, PathsBeyondPathMaxAreLeftOutAndMarkTheSurveyIncomplete) {
    TempTree tree;
    const std::string name(200, 'n');
    // Each level adds 201 characters, the name and a separator. With a PATH_MAX of 4096 that makes
    // 20 + 3 = 23 levels and 4623 characters, so the chain must run past the limit.
    const int levels = PATH_MAX / 201 + 3;
    ASSERT_TRUE(tree.Chain(name, levels, "f.txt"));

    // The folders whose paths fit are surveyed, with the files whose paths fit.
    uint32_t reachable = 1;
    uint32_t files = 0;
    size_t length = tree.root.size();
    // The last + 1 is the terminator, which PATH_MAX includes. The deepest folder may fit while
    // its file does not, so files are tested apart with their longer path.
    while (length + 1 + name.size() + 1 <= static_cast<size_t>(PATH_MAX)) {
        length += 1 + name.size();
        reachable += 1;
        if (length + std::strlen("/f.txt") + 1 <= static_cast<size_t>(PATH_MAX)) files += 1;
    }
    ASSERT_LT(reachable, static_cast<uint32_t>(levels + 1));

    Survey survey(nullptr, nullptr, DefaultPlatform());
    EXPECT_EQ(SurveyOf(survey, tree.root), 0);
    EXPECT_EQ(survey.foldersSearched, reachable);
    EXPECT_EQ(survey.fileCount, files);
}

TEST(PosixPlatform, FolderThatCannotBeListedFailsTheSurveyButNotTheRest) {
    TempTree tree;
    tree.Folder("open/inner");
    tree.Folder("closed/inner");
    tree.File("open/a.txt", 5);
    tree.File("open/inner/b.txt", 6);
    tree.File("closed/c.txt", 7);
    tree.File("closed/inner/d.txt", 8);
    tree.File("e.txt", 9);

    // Permissions would not stop a test run by root, so the refusal comes from the wrapper.
    Unlistable platform(DefaultPlatform(), tree.Path("closed"));
    Survey survey(nullptr, nullptr, platform);
    EXPECT_EQ(SurveyOf(survey, tree.root), 0);
    EXPECT_EQ(survey.fileCount, 3u);
    EXPECT_EQ(survey.totalBytes, 5u + 6u + 9u);
    // These are the root, open and open/inner. The refused folder is neither counted nor given a
    // node, and closed/inner is never heard of.
    EXPECT_EQ(survey.foldersSearched, 3u);
    EXPECT_EQ(FolderTallies(survey).count(tree.Path("closed")), 0u);
}

TEST(PosixPlatform, TypeNamesAreOnePerKindOfFile) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"notes.txt", "other notes.txt", true}, {"main.c", "util.c", true},     {"index.html", "page.html", true},
        {"photo.png", "icon.png", true},        {"notes.txt", "main.c", false}, {"index.html", "photo.png", false},
    };
    for (const Case& c : cases) {
        const std::string a = TypeNameOf(c.a);
        const std::string b = TypeNameOf(c.b);
        EXPECT_NE(a, "<none>") << c.a;
        EXPECT_EQ(a == b, c.same) << c.a << " is '" << a << "', " << c.b << " is '" << b << "'";
        EXPECT_EQ(TypeNameOf(c.a), a) << "asked again";
    }
    EXPECT_EQ(TypeNameOf("notes.txt"), Description("text/plain"));
    EXPECT_EQ(TypeNameOf("notes.txt")[0], 'P') << "shown as a name: 'Plain text document'";
}

TEST(PosixPlatform, NoIconsAndNothingToDestroy) {
    // Each handle starts as its own address, a value that is not null, so the checks below show
    // that GetIcons really cleared it.
    IconHandle large = &large;
    IconHandle small = &small;
    DefaultPlatform().GetIcons("/etc/hostname", &large, &small);
    EXPECT_EQ(large, nullptr);
    EXPECT_EQ(small, nullptr);
    DefaultPlatform().DestroyIcon(nullptr);
}

TEST(PosixPlatform, CapacityIsTheWholeFileSystemsSize) {
    TempTree tree;
    tree.Folder("sub");
    struct Case {
        std::string path;
        std::string reference;
    };
    // An empty path stands for the root here too, as it does for List.
    const Case cases[] = {{tree.Path("sub"), tree.Path("sub")}, {"", "/"}, {"/", "/"}};
    for (const Case& c : cases) {
        uint64_t bytes = 0;
        ASSERT_TRUE(DefaultPlatform().GetDriveCapacity(c.path.c_str(), &bytes)) << c.path;
        EXPECT_EQ(bytes, fs::space(c.reference).capacity) << c.path;
    }
    uint64_t bytes = 0;
    EXPECT_FALSE(DefaultPlatform().GetDriveCapacity(tree.Path("absent").c_str(), &bytes));
}

TEST(PosixPlatform, PathLimitsAreThePlatforms) {
    EXPECT_EQ(DefaultPlatform().Separator(), '/');
    EXPECT_EQ(DefaultPlatform().MaxPath(), PATH_MAX);
    // A folder whose entries' paths could not fit is refused before it is opened.
    const std::string tooLong(PATH_MAX - 1, '/');
    // A folder needs room behind it for a separator and the terminator. With a PATH_MAX of 4096,
    // 4094 characters are the most that pass and 4095 are refused.
    EXPECT_EQ(DefaultPlatform().List(tooLong.c_str(), nullptr), nullptr);
    const std::string fits(PATH_MAX - 2, '/');
    EXPECT_NE(DefaultPlatform().List(fits.c_str(), nullptr), nullptr) << "'//...' is the root";
    EXPECT_EQ(DefaultPlatform().LongestFolder(), PATH_MAX - 2);
}

TEST(PosixPlatform, TickCountIsTheMonotonicClockInMilliseconds) {
    const uint32_t before = DefaultPlatform().TickCount();
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    const uint32_t after = DefaultPlatform().TickCount();
    const uint32_t reference = static_cast<uint32_t>(now.count());
    // Unsigned differences keep this right when the 32-bit count wraps, about every 49.7 days:
    // with before at 4294967295, the reference at 0 and after at 1, it compares 1 <= 2. A
    // reference earlier than before would wrap to a huge number and fail.
    EXPECT_LE(reference - before, after - before) << "the reference lies between the two readings";
}

namespace {

// What each folder's own files take on disk, by a walk of its own: the
// blocks lstat gives each, 512 bytes a block, dot folders and links to
// folders not entered.
void OnDiskWalk(const fs::path& folder, std::map<std::string, uint64_t>* onDisk) {
    uint64_t& own = (*onDisk)[folder.string()];
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (fs::is_directory(entry.symlink_status())) {
            if (entry.path().filename().string()[0] != '.') OnDiskWalk(entry.path(), onDisk);
            continue;
        }
        struct stat st;
        ASSERT_EQ(0, lstat(entry.path().c_str(), &st)) << entry.path();
        own += static_cast<uint64_t>(st.st_blocks) * 512u;
    }
}

// Enters a private mount namespace (this process should be a child, which
// it then stays in): what it mounts goes when it ends. False, with why,
// where the machine does not allow one.
bool PrivateMountNamespace(std::string* why) {
    if (unshare(CLONE_NEWNS) != 0) {
        // Without the right to mount, a user namespace of one's own gives it.
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            *why = std::string("no mount namespace: ") + std::strerror(errno);
            return false;
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = std::string("mounts cannot be made private: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool Mount(const std::string& source, const std::string& target, const char* type, unsigned long flags,
           std::string* why) {
    if (mount(source.c_str(), target.c_str(), type, flags, nullptr) == 0) return true;
    *why = "cannot mount " + target + ": " + std::strerror(errno);
    return false;
}

// The figures a survey in the child sends back, one per line.
std::string Figures(const std::vector<uint64_t>& figures) {
    std::string text;
    for (uint64_t figure : figures) text += std::to_string(figure) + "\n";
    return text;
}

} // namespace

// Every folder's On Disk is what its files' blocks add up to, whatever the
// files are: empty, small, on a block's edge, sparse, links.
TEST(PosixPlatform, OnDiskIsWhatEachFoldersFilesTake) {
    TempTree tree;
    tree.Folder("a/b");
    tree.Folder("empty");
    tree.Folder(".dot");
    tree.File("zero.txt", 0);
    tree.File("one.txt", 1);
    tree.File("a/block.bin", 4096);
    tree.File("a/block and one.bin", 4097);
    tree.File("a/b/large.dat", 300000);
    tree.SparseFile("a/b/sparse.img", 50ull << 20);
    {
        // A hole, then data at its end: a few blocks of 50 MB.
        std::ofstream holed(tree.Path("a/holed.img"), std::ios::binary);
        holed.seekp((20 << 20) - 1);
        holed.put('x');
    }
    tree.File(".dot/never.bin", 100000);
    tree.Link("zero.txt", "link");
    std::map<std::string, uint64_t> expected;
    ASSERT_NO_FATAL_FAILURE(OnDiskWalk(tree.root, &expected));

    for (uint32_t threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        Survey survey(nullptr, nullptr, DefaultPlatform());
        survey.walkThreads = threads;
        ASSERT_EQ(SurveyOf(survey, tree.root), 1);
        std::map<std::string, uint64_t> onDisk;
        uint64_t total = 0;
        for (const TallyNode* node = survey.folders->first; node != nullptr; node = node->right) {
            onDisk[node->name->Text()] = node->bytesOnDisk;
            total += node->bytesOnDisk;
        }
        EXPECT_EQ(onDisk, expected);
        EXPECT_EQ(survey.totalBytesOnDisk, total);
        EXPECT_LT(onDisk[tree.Path("a")], 1u << 20) << "the hole takes nothing";
        EXPECT_LT(survey.totalBytesOnDisk, survey.totalBytes) << "the sparse files are larger than what they take";
        uint64_t types = 0;
        struct Sum final : RowSink {
            void AddRow(TallyNode* node, int) override { *sum += node->bytesOnDisk; }
            uint64_t* sum;
        } sum;
        sum.sum = &types;
        survey.types->ForEachInOrder(sum);
        EXPECT_EQ(types, total) << "the types add up on disk too";
    }
}

// A folder of thousands of files is measured by several threads at once,
// each entry once, in the order the folder lists them: whatever the
// threads, the survey counts what an independent walk counts, folder by
// folder, on disk too, and a file with two names in it once.
TEST(PosixPlatform, FolderOfThousandsOfFilesCountsWhatAnIndependentWalkCounts) {
    TempTree tree;
    tree.Folder("many/sub");
    tree.Folder("few");
    for (int i = 0; i < 3000; ++i) {
        // Sizes that differ, types that differ, and folders and links among the files.
        static const char* const kinds[] = {".txt", ".png", ".c", ".gz", ""};
        tree.File("many/f" + std::to_string(i) + kinds[i % 5], static_cast<uint64_t>(i * 7 % 5003));
        if (i % 500 == 0) tree.Folder("many/d" + std::to_string(i));
        if (i % 700 == 0) tree.Link("f0.txt", "many/l" + std::to_string(i));
    }
    ASSERT_EQ(0, link(tree.Path("many/f1.png").c_str(), tree.Path("many/f1 again.png").c_str()));
    tree.File("many/sub/inner.txt", 12345);
    tree.File("few/one.txt", 1);
    Reference reference;
    ASSERT_NO_FATAL_FAILURE(ReferenceWalk(tree.root, &reference));
    std::map<std::string, uint64_t> onDiskExpected;
    ASSERT_NO_FATAL_FAILURE(OnDiskWalk(tree.root, &onDiskExpected));
    const uint64_t secondName = 1 * 7 % 5003; // of f1.png, counted once
    struct stat linked;
    ASSERT_EQ(0, lstat(tree.Path("many/f1.png").c_str(), &linked));
    onDiskExpected[tree.Path("many")] -= static_cast<uint64_t>(linked.st_blocks) * 512u;

    std::string firstTsv;
    for (uint32_t threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        Survey survey(nullptr, nullptr, DefaultPlatform());
        survey.walkThreads = threads;
        ASSERT_EQ(SurveyOf(survey, tree.root), 1);
        EXPECT_EQ(survey.fileCount, reference.files - 1);
        EXPECT_EQ(survey.totalBytes, reference.bytes - secondName);
        EXPECT_EQ(survey.repeatedLinks, 1u);
        std::map<std::string, Reference::Folder> folders = FolderTallies(survey);
        Reference::Folder& many = reference.folders[tree.Path("many")];
        const Reference::Folder expectedMany{many.files - 1, many.bytes - secondName};
        EXPECT_EQ(folders[tree.Path("many")], expectedMany);
        folders.erase(tree.Path("many"));
        std::map<std::string, Reference::Folder> others = reference.folders;
        others.erase(tree.Path("many"));
        EXPECT_EQ(folders, others);
        std::map<std::string, uint64_t> onDisk;
        for (const TallyNode* node = survey.folders->first; node != nullptr; node = node->right)
            onDisk[node->name->Text()] = node->bytesOnDisk;
        EXPECT_EQ(onDisk.size(), onDiskExpected.size());
        EXPECT_EQ(onDisk, onDiskExpected);
        // The order the walk met folders and types in is the listing's, whatever the threads.
        std::string order;
        for (const TallyNode* node = survey.folders->first; node != nullptr; node = node->right)
            order += std::string(node->name->Text()) + "\n";
        for (uint32_t number = 0; number < survey.TypeCount(); ++number)
            order += std::string(survey.TypeNumbered(number)->name->Text()) + "\n";
        if (firstTsv.empty()) firstTsv = order;
        EXPECT_EQ(order, firstTsv);
    }
}

// An entry of a folder of many files that cannot be measured leaves that
// folder not read whole, also where other threads measured it.
TEST(PosixPlatform, AnEntryOfAFolderOfManyFilesThatCannotBeMeasuredLeavesItNotReadWhole) {
    if (!failing_stat::kAvailable) GTEST_SKIP() << "no call filter for this machine";
    TempTree tree;
    tree.Folder("many");
    for (int i = 0; i < 1000; ++i) tree.File("many/f" + std::to_string(i) + ".txt", 10);
    std::string text;
    ASSERT_NO_FATAL_FAILURE(RunInChildProcess(
        [&] {
            if (!failing_stat::FailEntryStats(EIO)) return std::string("the kernel took no filter\n");
            Survey survey(nullptr, nullptr, DefaultPlatform());
            survey.walkThreads = 8;
            std::string told = std::to_string(SurveyOf(survey, tree.root)) + "\n";
            for (const Survey::UnlistedFolder& u : survey.unlisted)
                told += u.folder + ": " + ListingProblemText(u.problem) + "\n";
            return told + "files " + std::to_string(survey.fileCount) + "\n";
        },
        &text));
    EXPECT_EQ(text, "0\n" + tree.Path("many") + ": an entry could not be read\nfiles 0\n");
}

// A tree that reaches a folder of its own again through a bind mount counts
// it once; a file system mounted inside it is surveyed and said, or left out
// with -x. In a private mount namespace of a child process.
TEST(PosixPlatform, BindMountsAndOtherFileSystemsInsideTheTree) {
    TempTree tree;
    tree.Folder("a");
    tree.Folder("b");
    tree.Folder("tmp");
    tree.File("a/data.bin", 1000000);
    tree.File("top.txt", 2000);
    std::string told;
    ASSERT_NO_FATAL_FAILURE(RunInChildProcess(
        [&] {
            std::string why;
            if (!PrivateMountNamespace(&why) || !Mount(tree.Path("a"), tree.Path("b"), nullptr, MS_BIND, &why) ||
                !Mount("none", tree.Path("tmp"), "tmpfs", 0, &why))
                return "skip " + why;
            std::ofstream(tree.Path("tmp/t.txt")) << std::string(5000, 't');
            std::vector<uint64_t> figures;
            for (bool one : {false, true}) {
                for (uint32_t threads : {1u, 4u}) {
                    Survey survey(nullptr, nullptr, DefaultPlatform());
                    survey.walkThreads = threads;
                    survey.choices.oneFileSystem = one;
                    figures.insert(figures.end(), {static_cast<uint64_t>(SurveyOf(survey, tree.root)), survey.fileCount,
                                                   survey.totalBytes, survey.foldersSearched, survey.repeatedFolders,
                                                   survey.otherFileSystems, survey.otherFileSystemsLeftOut});
                }
            }
            const std::string line = Lines(RunReport({"--format", "tsv", tree.root}).err).at(0);
            const std::string apart = Lines(RunReport({"-x", "--format", "tsv", tree.root}).err).at(0);
            return Figures(figures) + line + "\n" + apart + "\n";
        },
        &told));
    if (told.rfind("skip ", 0) == 0) GTEST_SKIP() << told.substr(5);
    const std::vector<std::string> lines = Lines(told);
    ASSERT_EQ(lines.size(), 4u * 7u + 2u) << told;
    for (size_t run = 0; run < 4; ++run) {
        const bool one = run >= 2;
        SCOPED_TRACE(one ? "one file system" : "every file system");
        std::vector<uint64_t> got;
        for (size_t i = 0; i < 7; ++i) got.push_back(std::stoull(lines[run * 7 + i]));
        // The root, a (or b, whichever is listed first) and, unless left out, tmp.
        const std::vector<uint64_t> expected = {
            1, one ? 2u : 3u, one ? 1002000u : 1007000u, one ? 2u : 3u, 1, one ? 0u : 1u, one ? 1u : 0u};
        EXPECT_EQ(got, expected) << "result, files, bytes, folders, met again, other file systems, left out";
    }
    EXPECT_NE(lines[28].find("   1 folder on another file system   1 folder met again, not surveyed again"),
              std::string::npos)
        << lines[28];
    EXPECT_NE(lines[29].find("   1 folder on another file system not surveyed"), std::string::npos) << lines[29];
}

// Files of 2^62 bytes and more (tmpfs holds them up to 2^63 - 1, sparse)
// count whole in every tally and output; five of 2^62 - 1 pass 2^64, and
// the sums stop at its largest value and say so.
TEST(PosixPlatform, SparseFilesOfTwoToTheSixtySecondAndMoreCountWhole) {
    TempTree tree;
    tree.Folder("big");
    std::string told;
    ASSERT_NO_FATAL_FAILURE(RunInChildProcess(
        [&] {
            std::string why;
            if (!PrivateMountNamespace(&why) || !Mount("none", tree.Path("big"), "tmpfs", 0, &why))
                return "skip " + why;
            std::error_code failed;
            fs::create_directories(tree.Path("big/exact"));
            fs::create_directories(tree.Path("big/five"));
            tree.SparseFile("big/exact/quarter.img", 1ull << 62);
            tree.SparseFile("big/exact/half.img", (1ull << 63) - 1);
            for (int i = 0; i < 5; ++i) tree.SparseFile("big/five/f" + std::to_string(i) + ".img", (1ull << 62) - 1);
            std::vector<uint64_t> figures;
            Survey survey(nullptr, nullptr, DefaultPlatform());
            figures.push_back(static_cast<uint64_t>(SurveyOf(survey, tree.Path("big"))));
            for (const TallyNode* node = survey.folders->first; node != nullptr; node = node->right)
                figures.insert(figures.end(), {node->totalBytes, node->bytesOnDisk});
            figures.insert(figures.end(), {survey.totalBytes, survey.sizesTooLarge ? 1u : 0u});
            const Outcome json = RunReport({"--view", "folder", "--format", "json", tree.Path("big/exact")});
            const Outcome tsv = RunReport({"--format", "tsv", tree.Path("big")});
            return Figures(figures) + json.out + "\n" + Lines(tsv.err).at(0) + "\n";
        },
        &told));
    if (told.rfind("skip ", 0) == 0) GTEST_SKIP() << told.substr(5);
    std::vector<std::string> lines = Lines(told);
    ASSERT_GT(lines.size(), 10u) << told;
    const uint64_t top = UINT64_MAX;
    const uint64_t exact = (1ull << 62) + (1ull << 63) - 1;
    std::vector<uint64_t> figures;
    for (size_t i = 0; i < 9; ++i) figures.push_back(std::stoull(lines[i]));
    // The result; big, exact and five (in listing order) with what they take; the total; too large.
    EXPECT_EQ(figures[0], 1u);
    EXPECT_EQ(figures[1], 0u) << "big holds no file of its own";
    std::set<uint64_t> folderSizes{figures[3], figures[5]};
    EXPECT_EQ(folderSizes, (std::set<uint64_t>{exact, top})) << "exact to the byte, and stopped at 2^64 - 1";
    EXPECT_EQ(figures[4] + figures[6], 0u) << "sparse: nothing on disk";
    EXPECT_EQ(figures[7], top);
    EXPECT_EQ(figures[8], 1u) << "sizes too large to add up";

    std::string json;
    for (size_t i = 9; i + 1 < lines.size(); ++i) json += lines[i] + "\n";
    const nlohmann::json document = nlohmann::json::parse(json);
    EXPECT_EQ(document["totals"]["bytes"].get<uint64_t>(), exact);
    EXPECT_EQ(document["totals"]["sizesTooLarge"], false);
    EXPECT_EQ(document["views"]["folder"][0]["bytes"].get<uint64_t>(), exact) << "whole in the document";
    EXPECT_EQ(document["views"]["folder"][0]["texts"][2], "11.9 EB");
    EXPECT_NE(lines.back().find("   sizes too large to add up"), std::string::npos) << lines.back();
}

// Where the MIME database has only its answer for a name it does not know,
// the type is named as the Windows build names it: by the extension, or
// "File" without one; each extension is a type of its own.
TEST(PosixPlatform, NamesTheDatabaseDoesNotKnowGetTheWindowsBuildsName) {
    TempTree tree;
    for (const char* name : {"a.dat", "b.bin", "c.xyzq", "d.DAT", "NOEXTENSIONQQ", "notes.txt"}) tree.File(name, 10);
    Survey survey(nullptr, nullptr, DefaultPlatform());
    ASSERT_EQ(SurveyOf(survey, tree.root), 1);
    std::map<std::string, uint32_t> types;
    struct Collect final : RowSink {
        void AddRow(TallyNode* node, int) override { (*types)[node->name->Text()] = node->fileCount; }
        std::map<std::string, uint32_t>* types;
    } collect;
    collect.types = &types;
    survey.types->ForEachInOrder(collect);
    EXPECT_EQ(types,
              (std::map<std::string, uint32_t>{
                  {"BIN File", 1}, {"DAT File", 2}, {"File", 1}, {"XYZQ File", 1}, {TypeNameOf("notes.txt"), 1}}));
    EXPECT_EQ(TypeNameOf("a.dat"), "<none>") << "the platform says it has no name; the walk gives the fallback";
}
