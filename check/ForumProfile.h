#pragma once

// The forum a post is written for, as 论坛设置 describes it: which software rewrites the post,
// the character set its pages are in, and the post length it allows.
enum class ForumSoftware
{
    DiscuzX,
};

struct ForumProfile
{
    enum class Encoding
    {
        Gbk,
        Utf8,
    };
    int maxBytes = 10000; // Discuz! X's maxpostsize out of the box
    Encoding encoding = Encoding::Gbk;
    ForumSoftware software = ForumSoftware::DiscuzX;

    friend bool operator==(const ForumProfile &a, const ForumProfile &b)
    {
        return a.maxBytes == b.maxBytes && a.encoding == b.encoding && a.software == b.software;
    }
    friend bool operator!=(const ForumProfile &a, const ForumProfile &b) { return !(a == b); }
};
