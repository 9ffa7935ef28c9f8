// The directory client's memory: contexts, buffers and iteration handles of this process.
#include <algorithm>

#include "model/nds.h"

namespace emu::nds {

// ---- the client's memory

Client& Client::get() {
    static Client client;
    return client;
}

NWDSContextHandle Client::createContext() {
    const NWDSContextHandle handle = nextContext_++;
    contexts_[handle] = Context{};
    return handle;
}

Context* Client::context(NWDSContextHandle handle) {
    const auto it = contexts_.find(handle);
    return it == contexts_.end() ? nullptr : &it->second;
}

bool Client::freeContext(NWDSContextHandle handle) { return contexts_.erase(handle) > 0; }

Buf_T* Client::allocBuffer(nuint32 size) {
    auto buffer = std::make_unique<Buf_T>();
    buffer->size = size;
    Buf_T* raw = buffer.get();
    owned_.push_back(std::move(buffer));
    buffers_.insert(raw);
    return raw;
}

bool Client::freeBuffer(Buf_T* buffer) {
    if (!buffers_.erase(buffer)) return false;
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [&](const auto& b) { return b.get() == buffer; }),
                 owned_.end());
    return true;
}

nint32 Client::startIteration(Iteration it) {
    const nint32 handle = nextIteration_++;
    if (nextIteration_ <= 0) nextIteration_ = 1;
    iterations_[handle] = std::move(it);
    return handle;
}

Iteration* Client::iteration(nint32 handle) {
    const auto it = iterations_.find(handle);
    return it == iterations_.end() ? nullptr : &it->second;
}

void Client::endIteration(nint32 handle) { iterations_.erase(handle); }

void Client::reset() {
    contexts_.clear();
    buffers_.clear();
    owned_.clear();
    iterations_.clear();
}

}  // namespace emu::nds
