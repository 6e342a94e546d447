/*
 * Reads, writes and copies the values of colour and string tweaks, and makes tweaks of every
 * supported kind. A read takes one line from the stream, parses it under the shared label and
 * stores the result in the tweak. Copying a tweak goes through the factory first, so that the new
 * object has the source's class, and then through the virtual CopyValue. Running out of memory
 * ends in a null pointer, a false or a fatal status instead of an exception, except in CopyValue,
 * whose caller catches it.
 */
#include "tweaks/tweak_classes.h"

#include <istream>
#include <new>
#include <ostream>
#include <utility>

#include "fileformat/line_reader.h"
#include "fileformat/message_list.h"
#include "fileformat/value_text.h"

void ReadTweakValueLine(std::istream& stream, char* buffer) {
    if (!ReadLine(stream, buffer)) {
        buffer[0] = '\0';
    }
}

int32_t QM_Tweak_Color::Read(std::istream& stream, StreamContext) {
    char line[kLineBufferSize];
    ReadTweakValueLine(stream, line);
    // A short line keeps the channels it does not give.
    ColorRGB color = value_.Color();
    const int32_t status = ReadColor(line, kTweakLabel, &color);
    // Stored whatever the status; going through HeldColor renews the 0 to 255 and the 0 to 1 form
    // together, so they cannot drift apart.
    value_ = HeldColor(color);
    return status;
}

int32_t QM_Tweak_Color::Write(std::ostream& stream, StreamContext) {
    return WriteColor(stream, kTweakLabel, value_.Color(), kTweakIndent);
}

void QM_Tweak_Color::CopyValue(const QM_Tweak& from) {
    // TweakAs compares kinds before it casts, so a tweak of another kind leaves the value alone.
    if (const auto* source = TweakAs<QM_Tweak_Color>(&from)) {
        value_ = source->value_;
    }
}

bool QM_Tweak_String::SetText(const char* text) {
    // Refusing empty text here means text_ is either none or not empty.
    if (text == nullptr || *text == '\0') {
        return false;
    }
    try {
        std::string copy(text);
        text_ = std::move(copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
int32_t QM_Tweak_String::Read(std::istream& stream, StreamContext) {
    char line[kLineBufferSize];
    ReadTweakValueLine(stream, line);
    std::string text;
    int32_t status = kStatusFatal;
    try {
        status = ReadText(line, kTweakLabel, &text);
    } catch (const std::bad_alloc&) {
        return kStatusFatal;
    }
    // Any other status keeps the old text, even if the parser has put something into the local
    // string.
    if (status == 0) {
        SetText(text.c_str());  // an empty text leaves the value
    }
    return status;
}
int32_t QM_Tweak_String::Write(std::ostream& stream, StreamContext) {
    return WriteText(stream, kTweakLabel, text_ ? std::string_view(*text_) : std::string_view(),
                     kTweakIndent);
}
void QM_Tweak_String::CopyValue(const QM_Tweak& from) {
    if (const auto* source = TweakAs<QM_Tweak_String>(&from)) {
        text_ = source->text_;  // deep; may throw, CopyTweak catches it
    }
}

// The base class's factory lives with the classes it makes, so that the base
// does not include its derived classes.
std::unique_ptr<QM_Tweak> QM_Tweak::CreateTweak(const char* name, int32_t kind) {
    // Only a null name is refused; an empty one makes a tweak without a name, which CopyTweak
    // relies on.
    if (name == nullptr) {
        return nullptr;
    }
    try {
        switch (kind) {
            case kValueInteger:
                return std::make_unique<QM_Tweak_Int>(name);
            case kValueFloat:
                return std::make_unique<QM_Tweak_Float>(name);
            case kValueBoolean:
                return std::make_unique<QM_Tweak_Bool>(name);
            case kValueColor:
                return std::make_unique<QM_Tweak_Color>(name);
            case kValuePercent:
                return std::make_unique<QM_Tweak_Percent>(name);
            case kValueBump:
                return std::make_unique<QM_Tweak_Bump>(name);
            case kValueString:
                return std::make_unique<QM_Tweak_String>(name);
            case kValueSampling:
                return std::make_unique<QM_Tweak_Sampling>(name);
            case kValueMapping:
                return std::make_unique<QM_Tweak_Mapping>(name);
            default:
                return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<QM_Tweak> QM_Tweak::CopyTweak(const QM_Tweak& tweak) {
    // Name() is null for a nameless tweak and would be refused, so the empty string stands in for
    // it. The merged mark is not carried over: the copy starts unmarked.
    std::unique_ptr<QM_Tweak> copy = CreateTweak(tweak.HasName() ? tweak.Name() : "", tweak.Kind());
    if (copy == nullptr) {
        return nullptr;
    }
    try {
        copy->CopyValue(tweak);
    } catch (const std::bad_alloc&) {
        // Returning here lets the unique_ptr delete the copy, so no tweak with a default value
        // gets out.
        return nullptr;
    }
    return copy;
}
