// The report-buffer manager: one record per report file name, newest first, each with its
// reference count and (while something was written and the file was not closed since) an open
// stream with its own stream buffer.
#include "report_buffers.h"

#include "toolbox/toolbox.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

struct RptBuffer {
    int id = 0;
    int openCount = 0;
    int flag = 0;
    int bufferSize = RT_MIN_BUFFER_SIZE;
    int appendFlag = 0; // 0: the next opening empties the file
    std::string fileName;
    FILE *file = nullptr;
    std::unique_ptr<char[]> streamBuffer; // lives as long as the stream uses it
    int failure = 0;                      // errno of the first failure not yet taken
};

// The manager's list, newest first; none while the manager is closed.
std::optional<std::vector<RptBuffer>> gBuffers;

// Notes the first failure of a buffer's file for RT_TakeRptBufferFailure.
void NoteFailure(RptBuffer &b) {
    if (b.failure == 0)
        b.failure = errno != 0 ? errno : EIO;
}

// Every failure passes through here.
int RptError(int code) {
    return code;
}

RptBuffer *FindBuffer(int id) {
    for (RptBuffer &b : *gBuffers)
        if (b.id == id)
            return &b;
    return nullptr;
}

// Smallest id above the number of buffers that no buffer uses (1 for an empty list).
int NextId() {
    int id = static_cast<int>(gBuffers->size()) + 1;
    while (FindBuffer(id))
        ++id;
    return id;
}

// Flushes and closes the stream; the stream is dropped whatever the outcome. 0 or -8.
int CloseStream(RptBuffer &b) {
    if (!b.file)
        return 0;
    errno = 0;
    const int rc = std::fclose(b.file);
    b.file = nullptr;
    b.streamBuffer.reset();
    if (rc != 0)
        NoteFailure(b);
    return rc == 0 ? 0 : RptError(RT_ERR_CLOSE);
}

int OpenStream(RptBuffer &b) {
    errno = 0;
    FILE *file = std::fopen(b.fileName.c_str(), b.appendFlag ? "ab" : "wb");
    if (!file) {
        NoteFailure(b);
        return RptError(RT_ERR_OPEN_FILE);
    }
    auto buffer = std::unique_ptr<char[]>(new (std::nothrow) char[static_cast<size_t>(b.bufferSize)]);
    if (!buffer || std::setvbuf(file, buffer.get(), _IOFBF, static_cast<size_t>(b.bufferSize)) != 0) {
        std::fclose(file);
        return RptError(RT_ERR_OPEN_FILE);
    }
    b.file = file;
    b.streamBuffer = std::move(buffer);
    return 0;
}

// The text as the file holds it: each "\n" becomes the station's CR LF.
std::string ToFileText(const char *text, size_t length) {
    std::string out;
    out.reserve(length + length / 16);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n')
            out += '\r';
        out += text[i];
    }
    return out;
}

// Drops one reference; at 0 closes the file and removes the record.
int CloseReference(std::vector<RptBuffer>::iterator it, int *remaining) {
    if (it->openCount > 0)
        --it->openCount;
    const int left = it->openCount;
    int status = 0;
    if (left == 0) {
        status = CloseStream(*it);
        gBuffers->erase(it);
    }
    if (remaining)
        *remaining = left;
    return status;
}

int FlushOne(RptBuffer &b) {
    if (!b.file)
        return RptError(RT_ERR_FILE_CLOSED);
    errno = 0;
    if (std::fflush(b.file) == 0)
        return 0;
    NoteFailure(b);
    return RptError(RT_ERR_FLUSH);
}

int CloseFileOf(RptBuffer &b) {
    if (!b.file)
        return 0;
    errno = 0;
    if (std::fflush(b.file) != 0) {
        NoteFailure(b);
        return RptError(RT_ERR_FLUSH);
    }
    return CloseStream(b);
}

} // namespace

extern "C" int RT_CloseRptManager(void) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    int status = 0;
    while (!gBuffers->empty()) {
        int rc = 0;
        const auto it = gBuffers->begin();
        // Every remaining reference of the buffer, as repeated closes would drop them.
        it->openCount = 1;
        rc = CloseReference(it, nullptr);
        if (rc != 0 && status == 0)
            status = rc;
    }
    gBuffers.reset();
    return status;
}

extern "C" int RT_OpenRptManager(void) {
    if (gBuffers)
        RT_CloseRptManager();
    try {
        gBuffers.emplace();
    } catch (const std::bad_alloc &) {
        return RptError(RT_ERR_OUT_OF_MEMORY);
    }
    return 0;
}

extern "C" int RT_OpenRptBuffer(const char *fileName, int appendMode, int flag, int bufferSize,
                                int *openCount) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    if (!fileName || !*fileName)
        return RptError(RT_ERR_BAD_ARGUMENT);
    for (RptBuffer &b : *gBuffers)
        if (b.fileName == fileName) {
            ++b.openCount;
            if (openCount)
                *openCount = b.openCount;
            return b.id;
        }
    try {
        RptBuffer b;
        b.id = NextId();
        b.openCount = 1;
        b.flag = flag;
        b.bufferSize = std::max(bufferSize, RT_MIN_BUFFER_SIZE);
        b.appendFlag = appendMode;
        b.fileName = fileName;
        gBuffers->insert(gBuffers->begin(), std::move(b));
    } catch (const std::bad_alloc &) {
        return RptError(RT_ERR_OUT_OF_MEMORY);
    }
    if (openCount)
        *openCount = 1;
    return gBuffers->front().id;
}

extern "C" int RT_CloseRptBuffer(int id, int *remaining) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    const auto it =
        std::find_if(gBuffers->begin(), gBuffers->end(), [id](const RptBuffer &b) { return b.id == id; });
    if (it == gBuffers->end())
        return RptError(RT_ERR_NO_BUFFER);
    return CloseReference(it, remaining);
}

extern "C" int RT_FlushRptBuffer(int id) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    if (id == -1) {
        // Every file that is open; a buffer with nothing written has nothing to flush.
        for (RptBuffer &b : *gBuffers)
            if (b.file)
                if (const int rc = FlushOne(b))
                    return rc;
        return 0;
    }
    RptBuffer *b = FindBuffer(id);
    return b ? FlushOne(*b) : RptError(RT_ERR_NO_BUFFER);
}

extern "C" int RT_CloseFileForRptBuffer(int id) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    if (id == -1) {
        for (RptBuffer &b : *gBuffers)
            if (const int rc = CloseFileOf(b))
                return rc;
        return 0;
    }
    RptBuffer *b = FindBuffer(id);
    return b ? CloseFileOf(*b) : RptError(RT_ERR_NO_BUFFER);
}

extern "C" int RT_WriteToRptBuffer(int id, const char *text, int length) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    RptBuffer *b = FindBuffer(id);
    if (!b)
        return RptError(RT_ERR_NO_BUFFER);
    if (length < -1)
        return RptError(RT_ERR_BAD_ARGUMENT);
    if (length == -1)
        length = text ? static_cast<int>(std::char_traits<char>::length(text)) : 0;
    if (length < 1)
        return 0;
    if (!text)
        return RptError(RT_ERR_BAD_ARGUMENT);
    if (!b->file)
        if (const int rc = OpenStream(*b))
            return rc;
    int status = 0;
    try {
        const std::string bytes = ToFileText(text, static_cast<size_t>(length));
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), b->file) != bytes.size() || std::ferror(b->file)) {
            NoteFailure(*b);
            std::clearerr(b->file);
            status = RptError(RT_ERR_WRITE);
        }
    } catch (const std::bad_alloc &) {
        status = RptError(RT_ERR_OUT_OF_MEMORY);
    }
    // Never empty the file again while this buffer lives, even after a close and re-open.
    b->appendFlag = 1;
    return status;
}

extern "C" int RT_TakeRptBufferFailure(int id) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    RptBuffer *b = FindBuffer(id);
    if (!b)
        return RptError(RT_ERR_NO_BUFFER);
    const int failure = b->failure;
    b->failure = 0;
    return failure;
}

extern "C" int RT_GetRptBufId(const char *fileName) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    if (!fileName)
        return RptError(RT_ERR_BAD_ARGUMENT);
    for (const RptBuffer &b : *gBuffers)
        if (b.fileName == fileName)
            return b.id;
    return 0;
}

extern "C" int RT_GetNumRptBufIds(void) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    return static_cast<int>(gBuffers->size());
}

extern "C" int RT_GetNthRptBufId(int n) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    if (n < 1 || n > static_cast<int>(gBuffers->size()))
        return RptError(RT_ERR_BAD_ARGUMENT);
    return (*gBuffers)[static_cast<size_t>(n - 1)].id;
}

extern "C" int RT_GetRptBufferInfo(int id, char *fileName, int *appendFlag, int *flag, int *bufferSize,
                                   FILE **file, int *openCount) {
    if (!gBuffers)
        return RptError(RT_ERR_NOT_OPEN);
    const RptBuffer *b = FindBuffer(id);
    if (!b)
        return RptError(RT_ERR_NO_BUFFER);
    if (fileName)
        StringCopyMax(fileName, b->fileName.c_str(), RT_FILE_NAME_SIZE);
    if (appendFlag)
        *appendFlag = b->appendFlag;
    if (flag)
        *flag = b->flag;
    if (bufferSize)
        *bufferSize = b->bufferSize;
    if (file)
        *file = b->file;
    if (openCount)
        *openCount = b->openCount;
    return 0;
}
