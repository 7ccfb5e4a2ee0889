// The claim on a data folder: one owner at a time, freed when the owner goes, however it goes.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/io/DataLock.h"

using engine::DataDirLock;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/suitstorm-lock-XXXXXX";
        // mkdtemp fills in the X's in place, which is why the template is a writable array and not
        // a pointer to a literal.
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

TEST(DataLockTest, OneOwnerAtATimeAndTheNextOnceItIsGone) {
    TempDir dir;
    auto first = std::make_unique<DataDirLock>(dir.path.string());
    EXPECT_EQ(first->state(), DataDirLock::State::Owned);
    {
        // The inner scope destroys the refused claim before the owner's state is read again, so
        // its destructor is tested too.
        DataDirLock second(dir.path.string());
        EXPECT_EQ(second.state(), DataDirLock::State::Busy);
    }
    EXPECT_EQ(first->state(), DataDirLock::State::Owned) << "a refused claim does not free the owner's";
    EXPECT_EQ(DataDirLock(dir.path.string()).state(), DataDirLock::State::Busy);
    first.reset();
    // The temporary lives until the end of the statement, so this claim is gone again before dir
    // removes the folder.
    EXPECT_EQ(DataDirLock(dir.path.string()).state(), DataDirLock::State::Owned);
}

TEST(DataLockTest, AKilledOwnerLeavesTheFolderFree) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataDirLock mine(dir.path.string());
        char c = mine.state() == DataDirLock::State::Owned ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        // Never returns, so the destructor of mine cannot run and the claim ends only with the
        // process.
        for (;;) pause();
    }
    char c = 0;
    // Blocks until the child has tried its claim, so the Busy check below cannot run too early.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(DataDirLock(dir.path.string()).state(), DataDirLock::State::Busy);
    kill(child, SIGKILL);
    // kill only sends the signal; waiting makes sure the child has ended before the folder is
    // claimed again.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(DataDirLock(dir.path.string()).state(), DataDirLock::State::Owned) << "no stale claim after a crash";
    close(ready[0]);
    close(ready[1]);
}

TEST(DataLockTest, AFolderWithoutRoomForALockSaysWhy) {
    TempDir dir;
    DataDirLock lock((dir.path / "not-there").string());
    EXPECT_EQ(lock.state(), DataDirLock::State::Unavailable);
    EXPECT_NE(lock.problem().find("not-there"), std::string::npos);
}

}  // namespace
