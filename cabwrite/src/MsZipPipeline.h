// MSZIP blocks compressed on a small pool of worker threads and handed back in the order they
// were given. A block's dictionary is the previous block's input, so every block can be
// compressed on its own and the output is the same whatever the number of threads.
#pragma once

#include "MsZipEncoder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace cabwrite {

class MsZipPipeline {
public:
    struct Block {
        std::vector<uint8_t> data; // "CK" and the deflate stream, or empty when zlib failed
        uint32_t checksum = 0;     // of the block as the cabinet stores it
        size_t inputSize = 0;
    };

    // threads 0 means one per processor, at most four.
    MsZipPipeline(int level, unsigned threads);
    ~MsZipPipeline();
    MsZipPipeline(const MsZipPipeline &) = delete;
    MsZipPipeline &operator=(const MsZipPipeline &) = delete;

    // The number of workers actually running (0 when none could be started).
    unsigned threads() const { return unsigned(m_workers.size()); }
    // The next block starts a folder: no dictionary.
    void startFolder() { m_previous.reset(); }
    // Queues a copy of n (1..32768) bytes. The caller takes finished blocks with next()
    // and keeps the queue short (see full()), which bounds the memory in use.
    void submit(const uint8_t *in, size_t n);
    bool full() const;
    bool empty() const;
    // The oldest queued block once it is compressed; waits for it.
    Block next();

private:
    struct Job {
        std::shared_ptr<const std::vector<uint8_t>> input;
        std::shared_ptr<const std::vector<uint8_t>> dictionary;
        Block result;
        bool done = false;
    };
    void work();

    const int m_level;
    std::vector<std::thread> m_workers;
    mutable std::mutex m_lock;
    std::condition_variable m_haveWork;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<Job>> m_order; // submission order, until taken by next()
    std::deque<std::shared_ptr<Job>> m_todo;  // not yet picked up by a worker
    std::shared_ptr<const std::vector<uint8_t>> m_previous;
    size_t m_limit = 0;
    bool m_stop = false;
};

} // namespace cabwrite
