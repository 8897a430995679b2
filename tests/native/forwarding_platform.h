/*
 * Puts a layer around one platform without changing an answer. A test derives from it and
 * overrides single methods; the calls it leaves alone reach the wrapped object with the same
 * arguments. An override is seen by callers of the wrapper alone: whatever the wrapped platform
 * calls on itself still gets its own answers.
 */
#pragma once
// A platform that passes every call on to another: tests derive from it and
// change the one or two answers they are about. Header-only.
#include "engine/platform.h"

class ForwardingPlatform : public Platform {
public:
    explicit ForwardingPlatform(Platform& inner) : inner(inner) {}

    char Separator() const override { return inner.Separator(); }
    int32_t MaxPath() const override { return inner.MaxPath(); }
    int32_t LongestFolder() const override { return inner.LongestFolder(); }
    bool EndsWithSeparator(const char* path) const override { return inner.EndsWithSeparator(path); }
    size_t CharacterLength(const char* at) const override { return inner.CharacterLength(at); }
    // The listing passes straight on to the caller, who owns it, and problem goes through
    // untouched.
    std::unique_ptr<FolderListing> List(const char* folder, ListingProblem* problem) override {
        return inner.List(folder, problem);
    }
    uint32_t WalkThreads() const override { return inner.WalkThreads(); }
    void TypeKey(const char* fileName, std::string* key) const override { inner.TypeKey(fileName, key); }
    bool TypeKeyHoldsExtension() const override { return inner.TypeKeyHoldsExtension(); }
    bool GetTypeName(const char* fullPath, const char* fileName, char* typeName, int32_t* iconKey) override {
        return inner.GetTypeName(fullPath, fileName, typeName, iconKey);
    }
    void GetIcons(const char* fullPath, IconHandle* large, IconHandle* small) override {
        inner.GetIcons(fullPath, large, small);
    }
    void DestroyIcon(IconHandle icon) override { inner.DestroyIcon(icon); }
    bool GetDriveCapacity(const char* rootPath, uint64_t* bytes) override {
        return inner.GetDriveCapacity(rootPath, bytes);
    }
    bool GetDriveFreeSpace(const char* rootPath, uint64_t* bytes) override {
        return inner.GetDriveFreeSpace(rootPath, bytes);
    }
    uint32_t TickCount() override { return inner.TickCount(); }
    int64_t Now() const override { return inner.Now(); }
    LocalTime LocalTimeOf(int64_t seconds) const override { return inner.LocalTimeOf(seconds); }
    int64_t LocalMonthStart(int32_t year, int32_t month) const override { return inner.LocalMonthStart(year, month); }

protected:
    // Not owned, so the wrapped platform must outlive this object. Being protected, it lets an
    // override ask for the usual answer first and then change it.
    Platform& inner;
};
