// The calibration result tree: the folder (a station setting) under which the calibration
// procedures keep their result and table files, one file per serial number.
#pragma once

#include <functional>
#include <string>
#include <vector>

inline constexpr const char *kResultTreeKey = "calibration.result_tree";
// Default under the station's home folder, in place of the drive root.
inline constexpr const char *kResultTreeDefault = "ENG/Projects/ATE_Test/ZUL LW Test Exec/KORA Calibration/";

// Sub-folders of the tree.
inline constexpr const char *kGenLevelerFolder = "GEN Leveler";
inline constexpr const char *kGenTrFolder = "GEN TR";
inline constexpr const char *kGenGenFolder = "GEN GEN";
inline constexpr const char *kAnalyzerCalFolder = "anz_cal";
inline constexpr const char *kTrCalFolder = "TR_cal";

// The tree's folder with a trailing separator.
std::string ResultTreeFolder();

// 1 when a serial number may name a file: not empty, and no folder separator, no control
// character and not "." or "..", so that it cannot lead out of the tree.
int SerialIsFileSafe(const std::string &serial);

// "<tree>/<subFolder>/<prefix><serial>.txt"; empty when the serial number may not name a file.
std::string ResultFilePath(const char *subFolder, const char *prefix, const std::string &serial);

// One table of the result tree: its file and its values, written one per line in fields
// 10 characters wide, after the calibration date and time lines when header is set.
struct ResultTable {
    std::string path;
    const void *values = nullptr;
    int dataType = 0; // kArrayDouble or kArrayInteger of the formatting library
    int count = 0;
    bool header = false;
};

// The two header lines of a result file with the current date and time:
// "Calibration date > M/D/YYYY \n" and "Calibration Time > H:M \n".
std::string ResultFileHeader();

// Writes the tables together: creates missing folders, writes each table to a temporary
// file beside its target and renames them into place only once every one was written, so
// a failure leaves the earlier files as they were. Returns "" or a message naming the file.
// When beforeCommit is given it runs once every table is written, before any is renamed
// into place; the message it returns (other than "") leaves the earlier files as they were
// and is returned.
// The temporary files stay locked until they are renamed, so that another writer in the
// folder never takes them for files left by a writer that died, however long beforeCommit
// takes. Several tables are renamed one by one: a mark file (the first table's path and
// kUnfinishedWriteSuffix) stands beside them from before the first rename until the last
// has been made, so that a crash or a failed rename between them, which leaves files of two
// different writes, is seen when they are read back (ReadResultTables).
std::string WriteResultTables(const std::vector<ResultTable> &tables,
                              const std::function<std::string()> &beforeCommit = {});
inline constexpr const char *kUnfinishedWriteSuffix = ".unfinished";

// One table to read back: its file and where its values go.
struct ResultTableIn {
    std::string path;
    void *values = nullptr;
    int dataType = 0; // kArrayDouble or kArrayInteger of the formatting library
    int count = 0;
};

// ReadResultTables' status for tables that may come from different writes.
inline constexpr int kResultTablesMixed = -1000;

// Reads tables that WriteResultTables wrote together (the same paths in the same order),
// without header lines. 0 when each was read whole; else the status of FileToArray for the
// table that could not be read (its index in *failed), or kResultTablesMixed (index 0) when
// the files may hold different writes: the last write of them did not end (its mark is
// there), or one of them was replaced while they were read. Values may have been stored
// into the arrays even when the status is not 0.
int ReadResultTables(const std::vector<ResultTableIn> &tables, size_t *failed);
