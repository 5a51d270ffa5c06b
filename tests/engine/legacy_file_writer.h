// A writer of the older binary sequence form, for tests only (the station never writes it).
// Integers are little-endian; doubles are 8-byte little-endian IEEE 754 values; strings are an
// int16 byte count followed by the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace legacytest {

class FieldWriter {
  public:
    FieldWriter &i8(int v) { return put(static_cast<uint8_t>(v), 1); }
    FieldWriter &i16(int v) { return put(static_cast<uint16_t>(v), 2); }
    FieldWriter &i32(int64_t v) { return put(static_cast<uint32_t>(v), 4); }
    FieldWriter &f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return put(bits, 8);
    }
    FieldWriter &str(const std::string &s) {
        i16(static_cast<int>(s.size()));
        bytes_ += s;
        return *this;
    }
    // The reserved block: three strings, three int32, two doubles.
    FieldWriter &spare() { return str("spare").str("").str("").i32(7).i32(0).i32(0).f64(1.5).f64(0); }
    const std::string &bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

  private:
    FieldWriter &put(uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes_ += static_cast<char>((v >> (8 * i)) & 0xff);
        return *this;
    }
    std::string bytes_;
};

struct Function {
    std::string name, description, file, function, params;
};

struct Step {
    std::array<std::string, 8>
        names; // name, description, file, function, setup file/function, cleanup file/function
    std::string params, setupParams, cleanupParams;
    int runMode = 0;
    double low = 0, high = 0;
    int compare = 12, passAction = 0, failAction = 0, maxLoops = 0, kind = 0, target = -1, failsSequence = 1;
};

// A precondition node: type 0 ALL OF, 1 ANY OF, 2 condition; any other type is written as its
// byte alone.
struct Node {
    int type = 2;
    int index = 0;
    int required = 1;
    std::vector<Node> members;
};

struct Database {
    int active = 1;
    std::string dsn = "DSN=Old", separate = "olddb", sequenceTable = "SEQTAB", testTable = "TESTTAB";
    std::array<int, 4> sequenceFlags{0, 1, 1, 0}; // date, operator, name in sequence table, test results
    std::array<int, 10> testFlags{0, 1, 0, 1, 1, 0, 0, 1, 1, 1};
};

struct File {
    std::optional<int> stepCount; // default: steps.size()
    int32_t magic = 0x173E65;
    int version = 4;
    std::string reportFile = "C:\\rep\\old.txt";
    int reportMode = 1, reportLock = 0;
    std::string fileName = "C:\\seq\\old.seq", description = "old sequence", generalPurpose = "gp";
    std::array<std::optional<Function>, 4> functions; // pre, post, load, unload
    bool stepsFlag = true;
    std::vector<Step> steps;
    std::vector<std::vector<Node>> trees; // one list per step; missing entries are empty lists
    std::optional<Database> database = Database{};
};

struct Encoded {
    std::string bytes;
    size_t stepsStart = 0, treesStart = 0, databaseStart = 0;
};

inline void WriteList(FieldWriter &w, const std::vector<Node> &list) {
    for (const Node &n : list) {
        w.i8(n.type);
        if (n.type == 2)
            w.i32(n.index).i32(n.required);
        else if (n.type == 0 || n.type == 1)
            WriteList(w, n.members);
        else
            return; // a bad type byte ends what the file holds
    }
    w.i8(3);
}

inline Encoded Encode(const File &f) {
    FieldWriter w;
    Encoded out;
    const int count = f.stepCount.value_or(static_cast<int>(f.steps.size()));
    w.i32(count).i32(f.magic).i16(f.version).str(f.reportFile).i8(f.reportMode).i8(f.reportLock);
    w.str(f.fileName).str(f.description).str(f.generalPurpose).spare();
    for (const auto &fn : f.functions) {
        w.i16(fn ? 1 : 0);
        if (fn)
            w.str(fn->name).str(fn->description).str(fn->file).str(fn->function).str(fn->params).spare();
    }
    w.i16(f.stepsFlag ? 1 : 0);
    out.stepsStart = w.size();
    for (const Step &s : f.steps) {
        for (const std::string &n : s.names)
            w.str(n);
        w.str(s.params).str(s.setupParams).str(s.cleanupParams).i16(s.runMode).f64(s.low).f64(s.high);
        w.i16(s.compare).i16(s.passAction).i16(s.failAction).i32(s.maxLoops).i16(s.kind).i32(s.target);
        if (f.version >= 3)
            w.i32(s.failsSequence);
        w.spare();
    }
    out.treesStart = w.size();
    for (int i = 0; i < count; ++i)
        WriteList(w, i < static_cast<int>(f.trees.size()) ? f.trees[static_cast<size_t>(i)]
                                                          : std::vector<Node>{});
    out.databaseStart = w.size();
    if (const auto &db = f.database) {
        w.i32(1).i32(db->active).str(db->dsn).str(db->separate).str(db->sequenceTable);
        for (int flag : db->sequenceFlags)
            w.i32(flag);
        w.str(db->testTable);
        for (int flag : db->testFlags)
            w.i32(flag);
    }
    out.bytes = w.bytes();
    return out;
}

} // namespace legacytest
