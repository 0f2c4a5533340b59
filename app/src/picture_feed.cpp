/*
 * Collects picture addresses from one producer for readers that catch up on them. add appends
 * under the mutex and wakes every waiter, end closes the feed, and take_more blocks until the feed
 * holds more than the reader has. The follower count only shapes what add passes to its callback.
 */
#include "app/picture_feed.h"

namespace fernwick {

void PictureFeed::add(const Text& address, const std::function<void(bool followed)>& tell_count)
{
    {
        std::lock_guard lock(mutex_);
        // Once the feed has ended, an address is dropped and tell_count is not called.
        if (ended_)
            return;
        addresses_.append(address);
        // The callback runs under the lock, told whether any reader follows at that moment.
        tell_count(followers_ > 0);
    }
    changed_.notify_all();
}

void PictureFeed::end()
{
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

bool PictureFeed::ended() const
{
    std::lock_guard lock(mutex_);
    return ended_;
}

int PictureFeed::count() const
{
    std::lock_guard lock(mutex_);
    return addresses_.count();
}

void PictureFeed::follow()
{
    std::lock_guard lock(mutex_);
    ++followers_;
}

void PictureFeed::unfollow()
{
    std::lock_guard lock(mutex_);
    --followers_;
}

bool PictureFeed::take_more(TextList& pictures, const std::stop_token& stop)
{
    std::unique_lock lock(mutex_);
    // `pictures` must hold the feed's first entries, as earlier calls left it, because only the
    // entries after its count are appended.
    const int taken = pictures.count();
    // The wait ends as soon as `stop` is requested, too.
    changed_.wait(lock, stop, [&] { return ended_ || addresses_.count() > taken; });
    if (stop.stop_requested())
        return false;
    for (int i = taken + 1; i <= addresses_.count(); ++i)
        pictures.append(addresses_.at(i));
    // False when the feed ended with nothing new for this reader.
    return pictures.count() > taken;
}

} // namespace fernwick
