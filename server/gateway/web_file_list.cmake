# velmora_web_files(<variable> <web folder>): the files of the website that are served, sorted: its
# pages, styles and modules (in its folders too) and the packed fonts of the report card. The
# build's glob is checked again at every build, so a new file is served without configuring anew.
function(velmora_web_files variable web_dir)
  set(patterns ${web_dir}/*.html ${web_dir}/*.css ${web_dir}/*.js ${web_dir}/fonts/*.ttf.gz)
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE found ${patterns})
  else()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${patterns})
  endif()
  list(SORT found)
  set(${variable} ${found} PARENT_SCOPE)
endfunction()
