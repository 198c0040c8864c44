/*
 * Builds a small content catalogue on disk for tests. Files are stored under the SHA-256 of their
 * bytes and assets refer to them by that hash, while the index grows in memory. Call write after
 * the last addition, since catalog.json holds the index as it stands at that moment.
 */
#pragma once

#include "platform/CatalogIndex.h"
#include "platform/FileIO.h"
#include "platform/Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace amorelle::testing {

// A built content catalogue in a folder, put together by hand for one test.
class ContentFolder {
public:
    explicit ContentFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
    }

    const std::filesystem::path& path() const { return folder_; }

    // Equal bytes give the same hash, so adding them twice leaves one file and one index entry.
    // The returned hash is what addAsset expects in its list of further files.
    std::string addFile(const std::string& bytes) {
        const std::string hash = sha256Hex(bytes);
        index_.files[hash] = bytes.size();
        EXPECT_TRUE(writeFileAtomically(folder_ / hash, bytes).ok());
        return hash;
    }

    // An asset under its key and labels, coming down with the further files it names.
    void addAsset(const std::string& type, const std::string& key, const std::string& bytes,
                  const std::vector<std::string>& labels = {}, const std::vector<std::string>& files = {}) {
        const std::string hash = addFile(bytes);
        index_.assets.push_back({key, type, key, labels, hash, bytes.size()});
        std::vector<std::string> owners{key};
        owners.insert(owners.end(), labels.begin(), labels.end());
        for (const std::string& owner : owners) {
            auto& needed = index_.dependencies[owner];
            // Assets sharing a label add to the same list, so duplicates are skipped. Asset "a"
            // with label "ep" and file f gives both "a" and "ep" the list f, then the asset's own
            // hash.
            for (const std::string& file : files)
                if (std::find(needed.begin(), needed.end(), file) == needed.end()) needed.push_back(file);
            if (std::find(needed.begin(), needed.end(), hash) == needed.end()) needed.push_back(hash);
        }
    }

    void write() const {
        EXPECT_TRUE(writeFileAtomically(folder_ / "catalog.json", writeCatalogIndex(index_)).ok());
    }

private:
    std::filesystem::path folder_;
    CatalogIndex index_;
};

} // namespace amorelle::testing
