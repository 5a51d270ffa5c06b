#pragma once
// The instrument's output as the link receives it, read by read, made into lines: Telnet
// commands are taken out, a line is handed over only once its line feed has come, and the
// shell's prompts ("% " at the start of a line, where the output of the next line executed
// begins) are counted and dropped. A reply that reaches the station in several reads is
// therefore parsed once, whole. Work and memory per read are bounded by the read and by
// kUutLineMax: a line longer than any reply of the instrument is handed over as too long at
// once, and its rest is dropped up to its line feed.

#include <cstddef>
#include <deque>
#include <string>

// Longest line taken (bytes, line end included): a few times the instrument's longest reply,
// a trace of 401 levels.
constexpr size_t kUutLineMax = 16384;
// Bytes of a too-long line kept for messages.
constexpr size_t kUutLineQuoted = 64;

struct UutLine {
    std::string text;       // the line with its line end (too long: its start only)
    long promptsBefore = 0; // prompts counted before the line began
    bool tooLong = false;   // longer than kUutLineMax: not readable, its rest is dropped
};

class UutLineAssembler {
  public:
    // Takes the bytes of one read.
    void Add(const char *bytes, size_t n);
    // The oldest line whose line feed has come (or that grew too long); false when there is none.
    bool NextLine(UutLine *line);
    // Prompts counted since the last Reset, also those after lines not yet handed over.
    long Prompts() const { return prompts_; }
    // True when the start of a line has come but not its end (prompts alone are no line).
    bool HasPartial() const;
    // That start, prompts in front dropped.
    std::string Partial() const;
    // Drops the line now being received, and its rest up to its line feed when that comes.
    void DropPartial();
    // Forgets everything (a new conversation).
    void Reset();

  private:
    enum class Telnet { Text, Command, Option, Subnegotiation, SubnegotiationCommand };
    void Take(char byte);
    void Append(char byte);
    void EndLine(bool tooLong);

    std::string text_;          // the line being received, prompts in front taken out
    std::deque<UutLine> ready_; // lines received, not yet handed over
    Telnet telnet_ = Telnet::Text;
    bool atLineStart_ = true;     // nothing but prompts since the last line feed
    bool percentPending_ = false; // a "%" at the line's start: a prompt if a blank follows
    bool hasText_ = false;        // the line holds more than blanks, percent signs and CRs
    bool dropping_ = false;       // the rest of a dropped line is still to come
    long prompts_ = 0;
    long lineStartPrompts_ = 0; // prompts counted when the current line began
};
