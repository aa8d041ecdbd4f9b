// A transport for the menu tests that answers from a script: queued input handed out in small
// portions, an answer per written query, or bytes without end; it records what was written.
#pragma once

#include "platform/io/iobase.h"

#include <functional>
#include <map>
#include <string>

namespace menustest
{

class ScriptedIO : public yrk::wxIOBase
{
public:
    int Open(const char*, const void*) override { return 0; }
    int Close() override { return 0; }
    int IsOpen() const override { return 1; }
    int Read(char* buf, size_t len) override
    {
        size_t n = TakePutBack(buf, len);
        if (n == 0 && endless)
        {
            for (; n < len; ++n)
                buf[n] = 'x';
            return int(n);
        }
        while (n < len && n < portion && !input.empty())
        {
            buf[n++] = input.front();
            input.erase(0, 1);
        }
        return int(n);
    }
    int Write(const char* buf, size_t len) override
    {
        const std::string bytes(buf, len);
        written += bytes;
        const auto answer = answers.find(bytes);
        if (answer != answers.end())
            input += answer->second;
        if (onWrite)
            onWrite(*this);
        return int(len);
    }
    int WaitForInput(long) override { return 1; }

    std::string input;
    std::string written;
    std::map<std::string, std::string> answers; // a written query and what it is answered with
    size_t portion = 7;
    bool endless = false;
    std::function<void(ScriptedIO&)> onWrite;
};

} // namespace menustest
