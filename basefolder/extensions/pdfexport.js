// PDF Export: the site writes its PDF files on the server (PDFsharp); the pages need no script
// of their own for it.
