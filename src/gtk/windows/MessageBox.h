#pragma once
// Modal message boxes with CP936 texts: OK alone, or OK and Cancel with OK as the default.

#include <gtk/gtk.h>

#include <string_view>

namespace gsgtk {

enum class MessageButtons { Ok, OkCancel };

class MessageBox {
public:
    // True when the answer was OK.
    static bool Run(GtkWindow* owner, std::string_view cp936_text, std::string_view cp936_caption,
                    MessageButtons buttons);
};

}  // namespace gsgtk
