#pragma once
// The instrument's output as the link receives it, read by read, made into lines: Telnet
// commands are taken out, a line is handed over only once its line feed has come, and the
// shell's prompts ("% ") in front of a line are dropped. A reply that reaches the station in
// several reads is therefore parsed once, whole.

#include <cstddef>
#include <string>

class UutLineAssembler {
  public:
    // Takes the bytes of one read.
    void Add(const char *bytes, size_t n);
    // The oldest line whose line feed has come, with its line end; false when there is none.
    bool NextLine(std::string *line);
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

    std::string text_; // received text not yet handed over as lines
    Telnet telnet_ = Telnet::Text;
    bool dropping_ = false; // the rest of a dropped line is still to come
};
