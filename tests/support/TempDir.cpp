/*
 * Manages a per-test folder made with mkdtemp, optionally changing into it and changing back
 * before the folder is removed, with small helpers that write files inside it and read whole files
 * back as text or bytes.
 */
#include "support/TempDir.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tsumugi::test {

TempDir::TempDir(Enter enter) {
    std::string pattern = "/tmp/tsumugi-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern holds the created folder's name
    // afterwards; failure aborts the whole test run.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("TempDir: mkdtemp");
        std::abort();
    }
    m_path = pattern;
    if (enter == Enter::Yes) {
        std::error_code ec;
        m_previousDir = std::filesystem::current_path(ec).string();
        if (ec || ::chdir(m_path.c_str()) != 0) {
            std::perror("TempDir: chdir");
            std::abort();
        }
    }
}

TempDir::~TempDir() {
    // The old directory is restored before removal so the process is not left inside a deleted
    // folder; remove_all errors are swallowed.
    if (!m_previousDir.empty() && ::chdir(m_previousDir.c_str()) != 0) std::perror("TempDir: chdir back");
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::PathOf(std::string_view name) const {
    return m_path + "/" + std::string(name);
}

bool TempDir::WriteFile(std::string_view name, std::span<const uint8_t> bytes) const {
    FILE* f = std::fopen(PathOf(name).c_str(), "wb");
    if (!f) return false;
    // An empty span skips fwrite; fclose is checked too, since buffered bytes can fail only when
    // flushed.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0) && ok;
}

bool TempDir::WriteFile(std::string_view name, std::string_view text) const {
    return WriteFile(name,
                     std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    const std::string text = ReadWholeFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace tsumugi::test
