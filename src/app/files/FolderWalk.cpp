#include "app/files/FolderWalk.h"

namespace zuvo {

FolderWalk::FolderWalk(Body body, QObject* context, std::function<void()> wake)
    : context_(context), wake_(std::move(wake)) {
  thread_ = std::thread([this, body = std::move(body)] {
    body([this](Step&& step) { push(std::move(step)); }, [this] { return cancel_.load(); });
    {
      const std::lock_guard<std::mutex> guard(lock_);
      done_ = true;
    }
    QMetaObject::invokeMethod(context_, wake_, Qt::QueuedConnection);
  });
}

FolderWalk::~FolderWalk() {
  cancel_ = true;
  thread_.join();
}

std::optional<FolderWalk::Step> FolderWalk::next(bool& finished) {
  const std::lock_guard<std::mutex> guard(lock_);
  if (steps_.empty()) {
    finished = done_;
    wakeSent_ = false;
    return std::nullopt;
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

void FolderWalk::push(Step&& step) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    steps_.push_back(std::move(step));
    wake = !std::exchange(wakeSent_, true);
  }
  if (wake) QMetaObject::invokeMethod(context_, wake_, Qt::QueuedConnection);
}

}  // namespace zuvo
