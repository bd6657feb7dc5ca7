// file_double.h -- a double of the pattern file's access unit: it passes
// every call to the standard streams, logs it, and can make chosen calls
// fail or come up short.
//
// A short read or write really moves that many bytes (half of those the
// call would have moved), as a partial transfer would; a failed one moves
// none.  A failed
// close still closes the stream.  Install it with FileDouble::Scope.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "forms/file_io.h"

struct FileDouble {
    enum class Fault { fail, short_count };
    struct Call {
        std::string op;
        int32_t bytes;  // asked for (reads and writes), else 0
        int32_t moved;  // read or written
    };

    static inline std::map<int, Fault> faults;  // by call index
    static inline std::vector<Call> log;
    static inline int open_streams = 0;

    static void reset() {
        faults.clear();
        log.clear();
        open_streams = 0;
    }

    // Logs the call; the fault for it, if any.
    static const Fault* next(const char* op, int32_t bytes = 0) {
        int index = (int)log.size();
        log.push_back({op, bytes, 0});
        auto it = faults.find(index);
        return it == faults.end() ? nullptr : &it->second;
    }

    static file_handle open(const char* path) {
        if (next("open")) return nullptr;
        file_handle f = file_ops_stdio.open(path);
        if (f) ++open_streams;
        return f;
    }
    static int unbuffer(file_handle f) { return next("unbuffer") ? -1 : file_ops_stdio.unbuffer(f); }
    static int32_t moved(int32_t n) {
        log.back().moved = n;
        return n;
    }
    // Bytes from the position to the end of the file.
    static int32_t remaining(file_handle f) {
        std::FILE* s = static_cast<std::FILE*>(f);
        long at = std::ftell(s);
        std::fseek(s, 0, SEEK_END);
        long end = std::ftell(s);
        std::fseek(s, at, SEEK_SET);
        return (int32_t)(end - at);
    }
    static int32_t read(file_handle f, void* buf, int32_t n) {
        const Fault* fault = next("read", n);
        if (!fault) return moved(file_ops_stdio.read(f, buf, n));
        if (*fault == Fault::fail) return -1;
        return moved(file_ops_stdio.read(f, buf, std::min(n, remaining(f)) / 2));
    }
    static int32_t write(file_handle f, const void* buf, int32_t n) {
        const Fault* fault = next("write", n);
        if (!fault) return moved(file_ops_stdio.write(f, buf, n));
        if (*fault == Fault::fail) return 0;
        return moved(file_ops_stdio.write(f, buf, n / 2));
    }
    static int rewind(file_handle f) { return next("rewind") ? -1 : file_ops_stdio.rewind(f); }
    static int cut(file_handle f, int32_t length) { return next("cut") ? -1 : file_ops_stdio.cut(f, length); }
    static int close(file_handle f) {
        const Fault* fault = next("close");
        int r = file_ops_stdio.close(f);
        --open_streams;
        return fault ? -1 : r;
    }

    static inline const file_ops ops = {open, unbuffer, read, write, rewind, cut, close};

    // Installs the double, emptied, for the scope's lifetime.
    struct Scope {
        const file_ops* previous;
        Scope() : previous(file_io_install(&ops)) { reset(); }
        ~Scope() { file_io_install(previous); }
    };
};
