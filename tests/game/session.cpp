/*
 * Plays a game in a forked child and carries its records back through a temporary file, with
 * standard output caught in a second one. The child runs the script, then the game, then writes
 * the records; the parent waits for it to end before reading either file. Files rather than pipes
 * mean the child can't stall on a reader that is still waiting.
 */
#include "tests/game/session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int gamemain(); // the game's main, renamed for the tests

namespace {

// Values travel as raw bytes, which works because writer and reader are the same program; T must
// hold no pointers or containers.
template <typename T> void put(FILE *f, const T &v) { fwrite(&v, sizeof v, 1, f); }
template <typename T> bool get(FILE *f, T &v) { return fread(&v, sizeof v, 1, f) == 1; }

// getrecords reads in exactly this order and with the same types, so change both together.
void putrecords(FILE *f, int status)
{
    put(f, status);
    put(f, hlclock());
    put(f, hlstarved());
    put(f, hlframes().size());
    for (const hlframe &fr : hlframes()) {
        put(f, fr.ms);
        fwrite(fr.vram.data(), 1, fr.vram.size(), f);
        put(f, fr.palette);
        put(f, fr.pointershown);
        put(f, fr.px);
        put(f, fr.py);
    }
    put(f, hltones().size());
    for (const hltone &t : hltones())
        put(f, t);
    put(f, hlresets().size());
    for (int64_t r : hlresets())
        put(f, r);
}

bool getrecords(FILE *f, session &s)
{
    size_t n;
    if (!get(f, s.status) || !get(f, s.clock) || !get(f, s.starved) || !get(f, n))
        return false;
    s.frames.resize(n);
    for (hlframe &fr : s.frames) {
        // A vector's pixels can't go through get, so they are sized here and read separately.
        fr.vram.resize(VIDWIDTH * VIDHEIGHT);
        if (!get(f, fr.ms) || fread(fr.vram.data(), 1, fr.vram.size(), f) != fr.vram.size() || !get(f, fr.palette) ||
            !get(f, fr.pointershown) || !get(f, fr.px) || !get(f, fr.py))
            return false;
    }
    if (!get(f, n))
        return false;
    s.tones.resize(n);
    for (hltone &t : s.tones)
        if (!get(f, t))
            return false;
    if (!get(f, n))
        return false;
    s.resets.resize(n);
    for (int64_t &r : s.resets)
        if (!get(f, r))
            return false;
    return true;
}

std::string readall(FILE *f)
{
    std::string text;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

} // namespace

session playsession(const std::function<void()> &script)
{
    session s;
    FILE *records = tmpfile();
    FILE *out = tmpfile();
    if (!records || !out)
        abort();
    // Text still buffered at the fork would be copied into the child and turn up in out.
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(out), STDOUT_FILENO);
        script();
        int status = gamemain();
        fflush(stdout);
        putrecords(records, status);
        fflush(records);
        // Leaves without running the test program's exit handlers; since _exit flushes no streams,
        // both are flushed above.
        _exit(0);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    s.out = readall(out);
    rewind(records);
    bool complete = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 && getrecords(records, s);
    // getrecords may already have stored a status before it ran out of data.
    if (!complete)
        s.status = -1;
    fclose(records);
    fclose(out);
    return s;
}

void endednormally(const session &s)
{
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, "Thanks for playing Tolvenix!\n");
    EXPECT_EQ(s.starved, 0);
}
