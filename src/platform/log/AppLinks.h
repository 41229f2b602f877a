#pragma once

#include <QUrl>

// The outside addresses the interface opens, all on the website compiled into the program.
// Each is built once, on first use; any thread may read them.
namespace AppLinks {

QUrl website();       // the site's root
QUrl help();          // "/help.html"
QUrl privacyPolicy(); // "/privacypolicy.html"
QUrl terms();         // "/terms-and-conditions.html"
QUrl supportEmail();  // "mailto:" the support address on the website's domain

} // namespace AppLinks
