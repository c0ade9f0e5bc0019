// The shared add, check and delete steps of every handle kind.
#include "library/core/handle.h"

#include "library/core/log.h"
#include "library/core/memory.h"
#include "platform/sys/codepage.h"

// Both vectors are sized to limit once, so slots never move and every slot starts free with check
// 0.
HandleTableBase::HandleTableBase(int32_t kind, int32_t limit, HandleSlotChoice choice)
    : kind_(kind), limit_(limit), choice_(choice), records_(static_cast<size_t>(limit), nullptr),
      checks_(static_cast<size_t>(limit), 0) {}

int32_t HandleTableBase::HandleAt(int32_t slot) const {
    if (slot < 0 || slot >= limit_ || records_[slot] == nullptr) return -1;
    return MakeHandle(kind_, checks_[slot], slot);
}

int32_t HandleTableBase::AddRaw(int32_t reuse, size_t recordSize, const HandleMessages& messages,
                                const char* file, int line, void** recordOut) {
    *recordOut = nullptr;
    int32_t slot = -1;
    int32_t check = 0;
    const bool reusing = reuse != -1;
    // A reuse handle whose slot is free is taken back with its own slot and check number, so the
    // old handle value becomes valid again; if the slot is taken, a fresh handle is made instead.
    if (reusing) {
        // A handle of another kind or beyond the table would index outside it.
        if (reuse < 0 || HandleKindOf(reuse) != kind_ || HandleSlotOf(reuse) >= limit_) {
            LogWrite(messages.badReuse != nullptr ? messages.badReuse
                                                  : SJ("再使用するハンドルの値が不正です\n"));
            return -1;
        }
        if (records_[HandleSlotOf(reuse)] == nullptr) {
            slot = HandleSlotOf(reuse);
            check = HandleCheckOf(reuse);
        }
    }
    const bool fresh = slot == -1;
    if (fresh) {
        if (count_ >= limit_) {
            if (messages.tooMany != nullptr) LogWrite(messages.tooMany);
            return -1;
        }
        // Example: limit 4, slots 0 and 1 live, slot 0 deleted: UsedEnd gives slot 2, FirstFree
        // gives 0. Once the used end reaches the limit, the scan from 0 always finds a slot, since
        // count_ < limit_.
        if (choice_ == HandleSlotChoice::UsedEnd && usedEnd_ < limit_) {
            slot = usedEnd_;
        } else {
            slot = 0;
            while (records_[slot] != nullptr)
                ++slot;
        }
    }
    // A failure here leaves the table untouched, since nothing has been stored yet.
    void* record = AllocMemoryZeroed(recordSize, file, line);
    if (record == nullptr) {
        if (messages.noMemory != nullptr) LogWrite(messages.noMemory);
        return -1;
    }
    if (fresh) {
        // Only fresh handles advance the counter, wrapping 2047 to 0, so a stale handle matches
        // again only if its slot is reused when the counter has come round to the same value.
        check = nextCheck_;
        nextCheck_ = (nextCheck_ + 1) % kHandleCheckCount;
    }
    records_[slot] = record;
    checks_[slot] = static_cast<uint16_t>(check);
    ++count_;
    // Any slot taken, re-used ones above the used end included, moves the used end past it.
    if (slot + 1 > usedEnd_) usedEnd_ = slot + 1;
    *recordOut = record;
    return MakeHandle(kind_, check, slot);
}

void* HandleTableBase::GetRaw(int32_t handle) const {
    if (handle < 0 || HandleKindOf(handle) != kind_) return nullptr;
    const int32_t slot = HandleSlotOf(handle);
    // A stale handle is refused when its check number differs from the slot's current one.
    if (slot >= limit_ || records_[slot] == nullptr || checks_[slot] != HandleCheckOf(handle)) return nullptr;
    return records_[slot];
}

void* HandleTableBase::RawAt(int32_t slot) const {
    if (slot < 0 || slot >= limit_) return nullptr;
    return records_[slot];
}

int HandleTableBase::DeleteRaw(int32_t handle) {
    void* record = GetRaw(handle);
    if (record == nullptr) return -1;
    const int32_t slot = HandleSlotOf(handle);
    FreeMemory(record);
    records_[slot] = nullptr;
    --count_;
    // Only deleting the top slot lowers the used end, walking down past free slots. Example: slots
    // 0 and 3 live, deleting 3 gives used end 1.
    if (slot == usedEnd_ - 1) {
        int32_t end = slot;
        while (end > 0 && records_[end - 1] == nullptr)
            --end;
        usedEnd_ = count_ == 0 ? 0 : end;
    }
    return 0;
}
