#include "support/TestFolders.h"

namespace testsupport
{
    // The data folder is named as the product's and does not exist yet, as on a first start.
    TempFolder::TempFolder() : parent (juce::File::createTempFile ("ombrel-data")),
                               data (parent.getChildFile ("Ombrel TZ5"))
    {
        parent.createDirectory();
    }

    TempFolder::~TempFolder()
    {
        parent.deleteRecursively();
    }

    UserFolder::UserFolder() : data (DataFolder::forCurrentUser())
    {
        data.folder().deleteRecursively();
    }

    UserFolder::~UserFolder()
    {
        data.folder().deleteRecursively();
    }
}
