#pragma once
// Something that can be asked to render its surface again.

class IRenderListener {
public:
    virtual ~IRenderListener() = default;
    // `param` is free for the caller's use; implementations may ignore it.
    virtual void OnRenderRequest(void* param) = 0;
};
