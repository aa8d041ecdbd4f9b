// The sqlite3 program holding a write lock on a database file, as another program that has
// the file open in a transaction would.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace yrk::test
{

// The sqlite3 program holding a write lock on a file until it is let go.
class LockHolder
{
public:
    explicit LockHolder(const std::string& file)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("no pipe");
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execl("/usr/bin/sqlite3", "sqlite3", file.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        const std::string take = "BEGIN EXCLUSIVE;\nSELECT 'held';\n";
        EXPECT_EQ(::write(m_in, take.data(), take.size()), ssize_t(take.size()));
        std::string seen;
        char buf[64];
        ssize_t n;
        while (seen.find("held") == std::string::npos && (n = ::read(m_out, buf, sizeof buf)) > 0)
            seen.append(buf, size_t(n));
        EXPECT_NE(seen.find("held"), std::string::npos) << "sqlite3 did not take the lock";
    }
    ~LockHolder()
    {
        const std::string quit = "ROLLBACK;\n.quit\n";
        [[maybe_unused]] ssize_t n = ::write(m_in, quit.data(), quit.size());
        ::close(m_in);
        ::close(m_out);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
};

} // namespace yrk::test
