#pragma once

#include "browser/ThumbnailCache.h"
#include "browser/ThumbnailField.h"
#include "common/ProgramState.h"
#include "imaging/LoadBudget.h"

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

struct PageJob;

// A page of thumbnails drawn as it comes. Start hands the page's pictures to
// worker threads, which look each up in the thumbnail cache and load and
// shrink the ones not kept there; the thread that started the page (the
// user-interface thread) draws every cell on the field as soon as it and all
// cells before it are ready, so the cells appear in cell order, the first
// ones while the rest are still being decoded, and the finished field is the
// same whatever the number of threads and whatever came from the cache.
// Start itself opens no file, not even a cache entry, so nothing on the disk
// can hold up the thread that draws; a page whose thumbnails are all cached
// is drawn without a picture being opened.
//
// Starting another page or cancelling drops the old page's remaining work at
// once: no cell of it is drawn any more and no new picture of it is begun. A
// picture already being decoded cannot be interrupted; its thread finishes
// it, keeps it in the cache and stops. Destroying the object waits for those
// threads, so it may go at any time, also in the middle of a page. All pages
// share one memory budget (PageLoadBudget), so the last pictures of a
// cancelled page and the first of the next never decode beyond it together.
class ThumbnailPage : public QObject
{
    Q_OBJECT
public:
    // Draws on `field`, which must outlive this object.
    explicit ThumbnailPage(QImage &field, QObject *parent = nullptr);
    ~ThumbnailPage() override;

    // Where thumbnails are looked up and kept; none by default.
    void SetCache(std::shared_ptr<ThumbnailCache> cache);

    // Cancels the page coming, if any, and starts the page of FileList that
    // begins at index start (cells 1 to 9, column by column) on the field,
    // whose cells must be white, with `card` under every thumbnail. Pictures
    // are made on up to `threads` threads. CellDrawn is emitted for each cell
    // drawn, Finished once the last one is; both may already come from inside
    // Start.
    void Start(const QImage &card, const ProgramState &state, int start,
               int threads = ThumbnailThreads());

    // Drops the rest of the page coming, if any; returns at once. The cells
    // drawn so far stay, and Drawing() keeps them.
    void Cancel();

    // A page has been started and not yet finished or cancelled.
    bool Coming() const { return bool(Job); }

    // The cells drawn so far of the page started last, in cell order; once it
    // has finished, all of them.
    const PageDrawing &Drawing() const { return Page; }

    // Draws the page coming to its end without an event loop, blocking the
    // caller; for drawing a page at once and for measuring.
    void Wait();

    // Blocks until the next cell of the page coming has been drawn or the
    // page has ended; false when no page is coming.
    bool DrawNext();

    // Pictures whose loading has begun, over every page so far.
    int PicturesBegun() const { return Begun->load(); }

    // Threads still at work for any page, finished or cancelled ones too (a
    // picture they were decoding, thumbnails being kept in the cache).
    int BusyThreads() const { return Pool.activeThreadCount(); }

    // Blocks until no thread works for any page.
    void WaitForThreads() { Pool.waitForDone(); }

signals:
    // Cell (Index - start + 1) has been drawn on the field, or left white
    // when its picture could not be shown.
    void CellDrawn(const PageCell &cell);
    // The last cell of the page has been drawn; Drawing() holds them all.
    void Finished();

private:
    // Draws the cells that are ready, in order; finishes the page after the
    // last one.
    void Deliver();
    static void Work(const std::shared_ptr<PageJob> &job, ThumbnailPage *receiver);

    QImage &Field;
    QImage Card;
    std::shared_ptr<ThumbnailCache> Cache;
    std::shared_ptr<PageJob> Job;
    PageDrawing Page;
    std::shared_ptr<std::atomic<int>> Begun = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<LoadBudget> Budget = std::make_shared<LoadBudget>(PageLoadBudget);
    QThreadPool Pool;
};
