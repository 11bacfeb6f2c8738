# velmora_web_sources(<variable> <web folder>): the files the website is made of (its page,
# styles, modules, the report card's fonts as they come, their licence and the characters they are
# cut to), sorted. The build's glob is checked again at every build, so a new file is made into
# the site without configuring anew.
function(velmora_web_sources variable web_dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${web_dir}/*.html ${web_dir}/*.css ${web_dir}/*.js
       ${web_dir}/fonts/*)
  list(SORT found)
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# velmora_made_site_files(<variable> <made folder>): every file of a site tools/make-website made,
# sorted: all of them are served.
function(velmora_made_site_files variable site_dir)
  file(GLOB_RECURSE found ${site_dir}/*)
  list(SORT found)
  set(${variable} ${found} PARENT_SCOPE)
endfunction()
