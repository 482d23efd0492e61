/*
 * Runs MSZIP compression on worker threads while the calling thread keeps reading and writing.
 * submit queues each job both in m_order and in m_todo. A worker takes the job from m_todo,
 * compresses it with its own encoder outside the lock and marks it done. next waits for the front
 * of m_order, so blocks come back in submission order whichever worker finished first. The queues,
 * the stop flag and each job's result are guarded by m_lock, while m_previous is touched only by
 * the submitting thread.
 */
#include "MsZipPipeline.h"
#include "CabChecksum.h"

#include <algorithm>

namespace cabwrite {

MsZipPipeline::MsZipPipeline(int level, unsigned threads) : m_level(level)
{
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    // A few blocks per worker keep every worker busy while the caller reads and writes.
    m_limit = 3 * size_t(threads);
    try {
        for (unsigned i = 0; i < threads; ++i)
            m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error &) {
        // Fewer workers than asked for still give the same bytes.
    }
}

MsZipPipeline::~MsZipPipeline()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_haveWork.notify_all();
    for (std::thread &t : m_workers)
        t.join();
}

void MsZipPipeline::submit(const uint8_t *in, size_t n)
{
    auto job = std::make_shared<Job>();
    auto input = std::make_shared<std::vector<uint8_t>>(in, in + n);
    job->input = input;
    // The dictionary shares the previous block's input instead of copying it.
    job->dictionary = m_previous;
    m_previous = input;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_order.push_back(job);
        m_todo.push_back(job);
    }
    m_haveWork.notify_one();
}

bool MsZipPipeline::full() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_order.size() >= m_limit;
}

bool MsZipPipeline::empty() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_order.empty();
}

MsZipPipeline::Block MsZipPipeline::next()
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_order.empty())
        return {};
    std::shared_ptr<Job> job = m_order.front();
    // Waits on the oldest job only; later jobs may already be done.
    m_finished.wait(guard, [&] { return job->done; });
    m_order.pop_front();
    return std::move(job->result);
}

void MsZipPipeline::work()
{
    MsZipEncoder encoder(m_level);
    std::vector<uint8_t> out(MsZipEncoder::kMaxOutput);
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_haveWork.wait(guard, [&] { return m_stop || !m_todo.empty(); });
            // Stop is checked before the queue, so jobs not yet started are left behind when the
            // pipeline is destroyed.
            if (m_stop)
                return;
            job = m_todo.front();
            m_todo.pop_front();
        }
        Block result;
        const std::vector<uint8_t> &in = *job->input;
        result.inputSize = in.size();
        const std::vector<uint8_t> *dict = job->dictionary.get();
        const size_t size = encoder.encode(dict ? dict->data() : nullptr, dict ? dict->size() : 0, in.data(),
                                           in.size(), out.data());
        if (size > 0) {
            result.data.assign(out.begin(), out.begin() + std::ptrdiff_t(size));
            result.checksum = blockChecksum(out.data(), uint16_t(size), uint16_t(in.size()));
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            job->result = std::move(result);
            job->done = true;
            // Dropping both buffers once done frees them, unless a later job still holds this
            // input as its dictionary.
            job->input.reset();
            job->dictionary.reset();
        }
        // notify_all, because the waiter in next may be waiting for a different job than the one
        // just finished.
        m_finished.notify_all();
    }
}

} // namespace cabwrite
