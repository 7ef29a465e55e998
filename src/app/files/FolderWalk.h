#pragma once
// A walk of folders on a thread of its own. What it meets waits here, in order, for the
// GUI thread, which is woken when steps come after it found none. Destroying the walk stops
// it and waits for its thread.
#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "app/files/SourceScanner.h"

namespace zuvo {

class FolderWalk {
 public:
  using Step = SourceScanner::FolderStep;
  // Runs on the walk's thread: hands each step to the sink, and ends early once `stopping`
  // answers true.
  using Body =
      std::function<void(const SourceScanner::StepSink& sink, const std::function<bool()>& stopping)>;

  // `wake` runs on the thread of `context`, which must outlive the walk.
  FolderWalk(Body body, QObject* context, std::function<void()> wake);
  ~FolderWalk();
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  // The next step; none when none is ready, and then `finished` once the walk has ended.
  std::optional<Step> next(bool& finished);

 private:
  void push(Step&& step);

  QObject* context_;
  std::function<void()> wake_;
  std::mutex lock_;
  std::deque<Step> steps_;
  bool done_ = false;
  bool wakeSent_ = false;
  std::atomic<bool> cancel_ = false;
  std::thread thread_;
};

}  // namespace zuvo
