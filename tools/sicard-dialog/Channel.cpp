#include "Channel.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

platform::DialogWire Channel::ReadRequest()
{
    const std::string text((std::istreambuf_iterator<char>(std::cin)),
                           std::istreambuf_iterator<char>());
    return platform::DialogWire(text);
}

void Channel::Shown()
{
    static bool told = false;
    if (told)
        return;
    told = true;
    std::fputs("shown=1\n", stdout);
    std::fflush(stdout);
}

void Channel::Answer(const platform::DialogWire& answer)
{
    std::fputs(answer.Text().c_str(), stdout);
    std::fputs("end=1\n", stdout);
    std::fflush(stdout);
}
