// The work the listing threads share: pieces of one large listing, and the
// platform's type names asked ahead of the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/listing_pool.h"
#include "engine/type_namer.h"
#include "tests/native/fake_platform.h"

using fake::FakePlatform;

namespace {

// Answers slowly, and tells when two questions were ever asked at once.
class SlowNamingPlatform final : public FakePlatform {
public:
    bool GetTypeName(const char* fullPath, const char* fileName, char* typeName, int32_t* iconKey) override {
        // The exchange sets the flag and returns its old value in one step, so of two callers
        // inside at the same time the later one must see true. A separate load and store could let
        // both pass unseen.
        if (asking.exchange(true)) overlapped = true;
        // Holding each question open gives a second one time to arrive while the first is still
        // inside.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const bool named = FakePlatform::GetTypeName(fullPath, fileName, typeName, iconKey);
        asking = false;
        return named;
    }
    std::atomic<bool> asking{false};
    // Set but never cleared, so a single overlap anywhere in the run is still there to be checked
    // at the end.
    std::atomic<bool> overlapped{false};
};

// A listing pool with no folder to list: its threads wait for work.
struct IdlePool {
    explicit IdlePool(uint32_t threads) : pool(platform, threads, ListingRules{}, cancel, &tables) {}
    // Members are built in the order declared and destroyed in reverse. The pool is handed the
    // platform, cancel and tables, so it stays last: it starts after they exist and ends before
    // they go.
    FakePlatform platform;
    const std::atomic<uint32_t> cancel{0};
    std::vector<std::unique_ptr<TypeKeyTable>> tables;
    ListingPool pool;
};

} // namespace

TEST(TypeNamer, EachKeyIsAskedOnceOneQuestionAtATimeWhoeverAsks) {
    SlowNamingPlatform platform;
    for (int i = 0; i < 40; ++i) platform.Type("e" + std::to_string(i), "Type " + std::to_string(i));
    std::vector<std::string> wrong; // answers the threads got that were not the type's
    std::mutex wrongLock;
    {
        // The inner scope ends the namer before the platform's records are read below, so nothing
        // is still adding to them by then.
        TypeNamer namer(platform);
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                // Listing threads hand keys on, in their own orders; the walk asks.
                for (int n = 0; n < 40; ++n) {
                    // The stride t + 1 gives each thread its own order, and not every thread meets
                    // every key. Threads 0 and 2 pass all 40, but the asking threads 1, 3 and 5
                    // only reach odd numbers: for t = 1, (2n + 1) % 40 runs through the 20 odd
                    // keys twice.
                    const int i = (n * (t + 1) + t) % 40;
                    const std::string key = "e" + std::to_string(i);
                    // The path differs by thread but ends in the key, so a key asked twice shows
                    // up below as two paths with one extension, such as ".e7".
                    const std::string path = "/t/f" + std::to_string(t) + "." + key;
                    if (t % 2 == 0) {
                        namer.NameAhead(key, path, 3);
                        continue;
                    }
                    const TypeNamer::Answer answer = namer.Name(key, path, 3);
                    if (!answer.named || answer.typeName != "Type " + std::to_string(i)) {
                        std::lock_guard<std::mutex> hold(wrongLock);
                        wrong.push_back(key + ": " + answer.typeName);
                    }
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        const TypeNamer::Answer unknown = namer.Name("zz", "/t/x.zz", 3);
        EXPECT_FALSE(unknown.named) << "a type the platform cannot name";
    } // the namer's own thread ends here, its questions answered or dropped
    // The message is only built when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(wrong.empty()) << wrong.front();
    EXPECT_FALSE(platform.overlapped.load()) << "the platform is asked one question at a time";
    std::set<std::string> extensions;
    for (const std::string& path : platform.typeNameQueries) {
        EXPECT_TRUE(extensions.insert(path.substr(path.rfind('.'))).second) << "asked twice: " << path;
    }
    // The 20 odd keys were asked for through Name, which had to answer. Even keys came only
    // through NameAhead, and those questions may be dropped, so 40 cannot be demanded.
    EXPECT_GE(extensions.size(), 20u) << "the keys the walk asked about at least";
}

TEST(ListingPool, SharedWorkIsDoneOncePieceByPieceAlsoWhenNoThreadCanHelp) {
    IdlePool idle(4);
    ListingPool& pool = idle.pool;
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the threads wait for work

    struct Case {
        // The counts sit around the piece size of 32. All cases use the same pool, so the stopped
        // one comes last: no later case could count on helpers.
        size_t count;
        bool stopped; // no thread is left to help
    } cases[] = {{0, false}, {1, false}, {31, false}, {32, false}, {33, false}, {1000, false}, {1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.stopped ? " entries, threads stopped" : " entries"));
        if (c.stopped) pool.Stop();
        std::vector<std::atomic<int>> done(c.count);
        std::mutex threadsLock;
        std::set<std::thread::id> threads;
        size_t pieces = 0;
        // The body runs on several threads and writes to locals of this loop, which are read
        // without a lock afterwards. That holds only if Share returns after the last piece is
        // finished. A failed ASSERT leaves just this one piece, whose entries then show up below
        // as not done.
        pool.Share(c.count, [&](size_t begin, size_t end) {
            ASSERT_LT(begin, end);
            ASSERT_LE(end, c.count);
            for (size_t i = begin; i < end; ++i) done[i] += 1;
            {
                std::lock_guard<std::mutex> hold(threadsLock);
                threads.insert(std::this_thread::get_id());
                pieces += 1;
            }
            // Long enough for the idle threads to come to the pieces.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        for (size_t i = 0; i < c.count; ++i) EXPECT_EQ(done[i].load(), 1) << "entry " << i;
        // Rounded up: 0 entries make no piece, 31 and 32 make one, 33 make two and 1000 make 32.
        EXPECT_EQ(pieces, (c.count + 31) / 32);
        if (c.count == 1000) {
            if (c.stopped) {
                EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
            } else {
                // Asked only of the 1000 entries, where 32 pieces of at least a millisecond leave
                // time for others to join. One or two pieces may well be finished by the caller
                // alone.
                EXPECT_GT(threads.size(), 1u) << "idle threads helped";
            }
        }
    }
}

// Two callers share at the same time, one from its own thread, with 16 and 22 pieces. A piece
// lost, repeated or run with the other listing's body would leave some count different from one.
TEST(ListingPool, TwoListingsShareTheirWorkAtOnce) {
    IdlePool idle(3);
    ListingPool& pool = idle.pool;
    std::vector<std::atomic<int>> first(500), second(700);
    auto share = [&pool](std::vector<std::atomic<int>>& done) {
        pool.Share(done.size(), [&done](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) done[i] += 1;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        });
    };
    std::thread other([&] { share(second); });
    share(first);
    other.join();
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](const std::atomic<int>& n) { return n == 1; }));
    EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](const std::atomic<int>& n) { return n == 1; }));
}
