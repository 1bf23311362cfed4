# Joins the chapter files (CHAPTERS, a list, in order) into one assembly source OUT, each chapter
# starting on a line of its own.  Run with cmake -P.
file(WRITE ${OUT} "")
foreach(chapter ${CHAPTERS})
    file(READ ${chapter} text)
    file(APPEND ${OUT} "${text}\n")
endforeach()
