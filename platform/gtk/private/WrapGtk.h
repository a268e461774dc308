// The one include point of GTK (and with it GLib, GDK, Cairo and Pango) for the layer,
// with the toolkit's own warnings silenced.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wcast-function-type"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <gtk/gtk.h>
#include <cairo-pdf.h>
#include <glib-unix.h>
#pragma GCC diagnostic pop
