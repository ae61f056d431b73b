// A save writer for the kill and fault harness (kill_harness.py). It uses the game's store the
// way the game does and says on stdout which values are on the disk, so the harness can kill it
// at any moment and then check that nothing acknowledged was lost.
//
//   save_torture write PATH COUNT [--durable]   COUNT rounds; after each round whose writes all
//                                               reached the file: "ack N"; else "pending N";
//                                               "told: TEXT" when the store reports a problem
//   save_torture check PATH                     "counter N last N note N integrity TEXT"
// Exit 0 when done, 2 when the store cannot be opened (its message on stderr).
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

using dt::KeyValueStore;

namespace {

int Write(const std::string& path, long count, bool durable) {
    KeyValueStore::OpenFailure why;
    auto store = KeyValueStore::Open(path, durable ? KeyValueStore::Sync::Full : KeyValueStore::Sync::Normal, &why);
    if (!store) {
        std::cout << "open failed " << static_cast<int>(why) << std::endl;
        return 2;
    }
    store->OnSaveProblem([](const std::string& text) { std::cout << "told: " << text << std::endl; });
    for (long i = 0; i < count; ++i) {
        // One round as the game writes: the balance added in the store, a record, a date text.
        const int32_t n = store->AddInt("counter", 1);
        store->SetInt("last", n);
        store->SetString("note", std::to_string(n));
        std::cout << (store->PendingWrites() == 0 ? "ack " : "pending ") << n << std::endl;
    }
    return 0;
}

// Reads the file with SQLite itself after the store has opened it (and so recovered its log).
int Check(const std::string& path) {
    KeyValueStore::OpenFailure why;
    int32_t counter, last;
    std::string note;
    {
        auto store = KeyValueStore::Open(path, KeyValueStore::Sync::Normal, &why);
        if (!store) {
            std::cout << "open failed " << static_cast<int>(why) << std::endl;
            return 2;
        }
        counter = store->GetInt("counter", -1);
        last = store->GetInt("last", -1);
        note = store->GetString("note", "-1");
    }
    sqlite3* db = nullptr;
    std::string integrity = "unopened";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        integrity = "failed";
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            integrity = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    std::cout << "counter " << counter << " last " << last << " note " << note << " integrity " << integrity << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && (argc == 4 || argc == 5))
        return Write(argv[2], std::atol(argv[3]), argc == 5 && std::string(argv[4]) == "--durable");
    if (mode == "check" && argc == 3) return Check(argv[2]);
    std::cerr << "usage: save_torture write PATH COUNT [--durable] | check PATH\n";
    return 2;
}
