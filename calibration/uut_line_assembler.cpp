/*
 * Bytes pass through two state machines: Add strips Telnet commands and gives the data bytes to
 * Take, which counts prompts, skips dropped lines and passes the rest to Append. Append grows
 * text_ until EndLine queues it for NextLine. The state lives in members, so a command, prompt or
 * line may be split between reads at any byte.
 */
#include "uut_line_assembler.h"

#include <cstring>

namespace {

constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;
constexpr const char *kNoLineText = "% \r\t";

} // namespace

void UutLineAssembler::EndLine(bool tooLong) {
    UutLine line;
    line.text = tooLong ? text_.substr(0, kUutLineQuoted) : text_;
    line.promptsBefore = lineStartPrompts_;
    line.tooLong = tooLong;
    ready_.push_back(std::move(line));
    text_.clear();
    hasText_ = false;
}

void UutLineAssembler::Append(char byte) {
    if (atLineStart_)
        lineStartPrompts_ = prompts_;
    atLineStart_ = false;
    text_ += byte;
    // strchr also finds the terminating NUL, so a NUL byte does not count as text either.
    if (std::strchr(kNoLineText, byte) == nullptr)
        hasText_ = true;
    // The line feed is tested first: 16383 bytes plus a line feed are a whole line, while 16384
    // bytes without one are too long.
    if (byte == '\n') {
        EndLine(false);
        atLineStart_ = true;
    } else if (text_.size() >= kUutLineMax) {
        EndLine(true);
        dropping_ = true;
    }
}

void UutLineAssembler::Take(char byte) {
    if (dropping_) {
        if (byte == '\n') {
            dropping_ = false;
            atLineStart_ = true;
        }
        return;
    }
    if (percentPending_) {
        percentPending_ = false;
        if (byte == ' ') {
            ++prompts_;
            return;
        }
        // The held percent sign was text after all. Append clears atLineStart_, so the nested Take
        // cannot hold a second one: "%% " stays text and counts no prompt.
        Append('%');
        Take(byte);
        return;
    }
    if (atLineStart_ && byte == '%') {
        percentPending_ = true;
        return;
    }
    Append(byte);
}

void UutLineAssembler::Add(const char *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (telnet_) {
        case Telnet::Text:
            if (byte == kIac)
                telnet_ = Telnet::Command;
            else
                Take(bytes[i]);
            break;
        case Telnet::Command:
            if (byte == kIac)
                Take(bytes[i]); // an escaped data byte 255
            telnet_ = byte >= kWill && byte <= kDont ? Telnet::Option
                      : byte == kSb                  ? Telnet::Subnegotiation
                                                     : Telnet::Text;
            break;
        case Telnet::Option:
            telnet_ = Telnet::Text;
            break;
        case Telnet::Subnegotiation:
            if (byte == kIac)
                telnet_ = Telnet::SubnegotiationCommand;
            break;
        case Telnet::SubnegotiationCommand:
            // Only SE ends the block; any other byte, a doubled 255 included, leads back into it.
            telnet_ = byte == kSe ? Telnet::Text : Telnet::Subnegotiation;
            break;
        }
    }
}

bool UutLineAssembler::NextLine(UutLine *line) {
    if (ready_.empty())
        return false;
    *line = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

bool UutLineAssembler::HasPartial() const {
    return hasText_;
}

std::string UutLineAssembler::Partial() const {
    return text_;
}

void UutLineAssembler::DropPartial() {
    // Without a partial line, setting dropping_ would swallow the next whole line.
    if (!HasPartial())
        return;
    text_.clear();
    hasText_ = false;
    dropping_ = true;
}

void UutLineAssembler::Reset() {
    text_.clear();
    ready_.clear();
    telnet_ = Telnet::Text;
    atLineStart_ = true;
    percentPending_ = false;
    hasText_ = false;
    dropping_ = false;
    prompts_ = lineStartPrompts_ = 0;
}
