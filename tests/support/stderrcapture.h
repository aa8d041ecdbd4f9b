#pragma once
// What this process writes to its standard error while the capture lives (GTK's warnings about a
// window the test opens, say): Text() gives it and puts the test's own standard error back,
// where the text is written too, so that a failing test's output still shows it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace yrk::test
{

class StderrCapture
{
public:
    StderrCapture()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/juvano-stderr-XXXXXX";
        std::fflush(stderr);
        m_file = ::mkstemp(pattern.data());
        if (m_file < 0)
            return;
        ::unlink(pattern.c_str());
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved >= 0)
            ::dup2(m_file, STDERR_FILENO);
    }
    ~StderrCapture()
    {
        Restore();
        if (m_file >= 0)
            ::close(m_file);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Text()
    {
        Restore();
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while (m_file >= 0 && (n = ::pread(m_file, buffer, sizeof buffer, off_t(text.size()))) > 0)
            text.append(buffer, size_t(n));
        [[maybe_unused]] const ssize_t echoed = ::write(STDERR_FILENO, text.data(), text.size());
        return text;
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    int m_file = -1;
    int m_saved = -1;
};

} // namespace yrk::test
