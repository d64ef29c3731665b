#include "browser/ThumbnailPage.h"

#include "colouring/Canvas.h"
#include "common/BarwikiError.h"
#include "common/Failure.h"
#include "common/Texts.h"
#include "imaging/ImageLoaders.h"
#include "imaging/Resampler.h"
#include "layout/Layout.h"
#include "library/PictureLibrary.h"

#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace B = Layout::Browser;

// One cell of a page on its way: what to load, and what came of it.
struct CellWork
{
    QString Path;
    QString Name;           // FileList's entry
    // Set once, by the thread that makes the cell, under the job's mutex.
    bool Ready = false;
    bool FromCache = false;
    QImage Thumbnail;
    std::exception_ptr Failure;
};

// A started page, shared by the drawing side and the worker threads; it lives
// as long as the last of them needs it.
struct PageJob
{
    int Start = 0;
    std::vector<CellWork> Cells;
    std::vector<int> ToMake;          // every cell, in cell order
    std::atomic<int> NextToMake{0};   // index into ToMake of the next cell to hand out
    std::atomic<bool> Cancelled{false};
    std::shared_ptr<ThumbnailCache> Cache;
    std::shared_ptr<std::atomic<int>> Begun;
    std::shared_ptr<LoadBudget> Budget;
    std::mutex Mutex;
    std::condition_variable Changed;
};

namespace {

// The message of a failure inside a worker, never letting it escape the
// thread. Loader messages name the file already; anything else is prefixed
// with it.
QString FailureMessage(const QString &fileName, const std::exception_ptr &failure)
{
    const QString prefix = Texts::CannotShowThumbnail.arg(fileName);
    const QString text = FailureText(failure, FailureWording::Cause);
    try {
        std::rethrow_exception(failure);
    } catch (const BarwikiError &) {
        return text.contains(fileName) ? text : prefix + text;
    } catch (...) {
        return prefix + text;
    }
}

// Room for the threads of a page and of the page before it, whose last
// pictures may still be decoding after a cancel. Beyond that, a page's threads
// wait for a free one, so quick presses never pile up decoding memory.
constexpr int GenerationsAtOnce = 2;

} // namespace

ThumbnailPage::ThumbnailPage(QImage &field, QObject *parent) : QObject(parent), Field(field)
{
    Pool.setMaxThreadCount(GenerationsAtOnce * ThumbnailThreads());
}

ThumbnailPage::~ThumbnailPage()
{
    Cancel();
    // The threads refer to this object to report their cells.
    Pool.waitForDone();
}

void ThumbnailPage::SetCache(std::shared_ptr<ThumbnailCache> cache)
{
    Cache = std::move(cache);
}

void ThumbnailPage::Cancel()
{
    if (!Job)
        return;
    Job->Cancelled = true;
    Job->Changed.notify_all();
    Job.reset();
}

void ThumbnailPage::Start(const QImage &card, const ProgramState &state, int start, int threads)
{
    Cancel();
    Page = {};
    Card = card;
    const int count = std::clamp<int>(int(state.FileList.size()) - start, 0, CellsPerPage);
    if (start < 0 || count == 0) {
        emit Finished();
        return;
    }

    auto job = std::make_shared<PageJob>();
    job->Start = start;
    job->Cache = Cache;
    job->Begun = Begun;
    job->Budget = Budget;
    job->Cells.resize(std::size_t(count));
    for (int j = 0; j < count; ++j) {
        CellWork &cell = job->Cells[std::size_t(j)];
        cell.Path = PictureFilePath(state, start + j + 1);
        cell.Name = state.FileList[start + j];
        // Looked up in the cache by the worker threads, never here: an entry
        // is a file on the disk like any other, and a slow disk or network
        // folder must not hold up the window.
        job->ToMake.push_back(j);
    }
    Job = job;

    const int workers = std::clamp<int>(threads, 1, std::max<int>(1, int(job->ToMake.size())));
    if (!job->ToMake.empty()) {
        Pool.setMaxThreadCount(std::max(Pool.maxThreadCount(), GenerationsAtOnce * workers));
        for (int t = 0; t < workers; ++t)
            Pool.start([job, this] { Work(job, this); });
    }
    Deliver();
}

void ThumbnailPage::Work(const std::shared_ptr<PageJob> &job, ThumbnailPage *receiver)
{
    // Each thread keeps its own decode memory from picture to picture, and
    // keeps what it made in the cache once it has no more pictures to make,
    // so that the writes do not hold up the page. The memory budget decides
    // how many pictures decode at once.
    PictureBuffers buffers;
    LoadShare share(*job->Budget);
    std::vector<std::pair<int, QByteArray>> made;   // cell, key before loading
    for (;;) {
        const int next = job->NextToMake++;
        if (next >= int(job->ToMake.size()) || job->Cancelled)
            break;
        const int j = job->ToMake[std::size_t(next)];
        CellWork &cell = job->Cells[std::size_t(j)];
        // The thumbnail kept from before, if any: no picture is opened then.
        QByteArray key;
        QImage kept;
        try {
            if (job->Cache) {
                key = job->Cache->KeyOf(cell.Path);
                kept = job->Cache->Find(key);
            }
        } catch (const std::bad_alloc &) {
            // Made from the picture, as if nothing were kept.
        }
        // The cell is ready: its thumbnail (or failure) handed to the page,
        // which draws it on the interface thread.
        const auto publish = [&](const QImage &thumbnail, std::exception_ptr failure, bool fromCache) {
            {
                const std::lock_guard lock(job->Mutex);
                cell.Thumbnail = thumbnail;
                cell.Failure = std::move(failure);
                cell.FromCache = fromCache;
                cell.Ready = true;
            }
            job->Changed.notify_all();
            if (!job->Cancelled)
                QMetaObject::invokeMethod(receiver, [receiver] { receiver->Deliver(); }, Qt::QueuedConnection);
        };
        if (!kept.isNull()) {
            publish(kept, nullptr, true);
            continue;
        }
        // Counted before the check, so that a picture begun is always
        // counted by the time Cancel has returned.
        ++*job->Begun;
        if (job->Cancelled) {
            --*job->Begun;
            break;
        }
        QImage thumbnail;
        std::exception_ptr failure;
        try {
            share.Reserve(PictureLoadBytes(cell.Path), [&buffers] { buffers = PictureBuffers(); });
            // The wait for memory may have outlasted the page.
            if (job->Cancelled)
                break;
            LoadPictureFile(cell.Path, buffers);
            if (job->Cancelled)
                break;
            ResampleTo(ThumbnailWidth, ThumbnailHeight, ThumbnailFilter, ThumbnailSupport,
                       buffers.Picture, thumbnail);
        } catch (...) {
            failure = std::current_exception();
        }
        share.ShrinkTo(buffers.Picture.sizeInBytes());
        const bool madeNew = !failure && !thumbnail.isNull();
        publish(thumbnail, failure, false);
        if (madeNew && !key.isEmpty())
            made.emplace_back(j, key);
    }
    // The decode memory is not needed for the writes.
    buffers = PictureBuffers();
    share.ShrinkTo(0);
    // Kept only if the file is still the one that was loaded: a picture
    // replaced while it was decoding gets a new key and is made again.
    for (const auto &[j, key] : made) {
        const CellWork &cell = job->Cells[std::size_t(j)];
        if (job->Cache->KeyOf(cell.Path) == key)
            job->Cache->Store(key, cell.Thumbnail);
    }
}

void ThumbnailPage::Deliver()
{
    while (Job) {
        const std::shared_ptr<PageJob> job = Job;
        const int count = int(job->Cells.size());
        const int j = int(Page.Cells.size());
        if (j == count) {
            Job.reset();
            emit Finished();
            return;
        }
        CellWork &work = job->Cells[std::size_t(j)];
        {
            const std::lock_guard lock(job->Mutex);
            if (!work.Ready)
                return;
        }
        PageCell cell;
        cell.Index = job->Start + j;
        cell.Hint = PictureCaption(work.Name);
        cell.FromCache = work.FromCache;
        if (work.Failure) {
            cell.Error = FailureMessage(work.Name, work.Failure);
        } else {
            cell.Drawn = true;
            DrawThumbnail(Field, B::CellCorner(j + 1), Card, work.Thumbnail);
        }
        Page.Cells.push_back(cell);
        emit CellDrawn(cell);
        // A receiver of the cell may have cancelled this page or started
        // another; the loop goes on with whatever page is coming now.
        if (Job != job)
            return;
    }
}

void ThumbnailPage::Wait()
{
    while (DrawNext()) {
    }
}

bool ThumbnailPage::DrawNext()
{
    if (!Job)
        return false;
    const std::shared_ptr<PageJob> job = Job;
    const std::size_t drawn = Page.Cells.size();
    if (drawn < job->Cells.size()) {
        std::unique_lock lock(job->Mutex);
        job->Changed.wait(lock, [&] { return job->Cancelled || job->Cells[drawn].Ready; });
    }
    Deliver();
    return true;
}
