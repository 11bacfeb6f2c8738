-- Bucket rules for school logos (public) and learner photos (private): the first path segment
-- names the school, and only that school's staff may use it. Object names must have the form the
-- application writes, so no other path can be made to look like a school's own.

create function velmora_private.logo_path_school(p_name text) returns uuid
language sql immutable
as $$
  select case when p_name ~ '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}/logo-[0-9]{1,16}\.(png|jpg|webp)$'
              then split_part(p_name, '/', 1)::uuid end
$$;

create function velmora_private.photo_path_school(p_name text) returns uuid
language sql immutable
as $$
  select case when p_name ~ '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}/[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}/[0-9]{1,16}\.(png|jpg|webp)$'
              then split_part(p_name, '/', 1)::uuid end
$$;

revoke all on function velmora_private.logo_path_school(text), velmora_private.photo_path_school(text)
  from public;
grant execute on function velmora_private.logo_path_school(text), velmora_private.photo_path_school(text)
  to authenticated;

-- The school a path names is compared with the caller's school found once per statement.
create policy school_logos_read on storage.objects for select to authenticated, anon
  using (bucket_id = 'school-logos');
create policy school_logos_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'school-logos'
              and velmora_private.logo_path_school(name) = (select velmora_private.admin_write_school()));
create policy school_logos_update on storage.objects for update to authenticated
  using (bucket_id = 'school-logos'
         and velmora_private.logo_path_school(name) = (select velmora_private.admin_write_school()))
  with check (bucket_id = 'school-logos'
              and velmora_private.logo_path_school(name) = (select velmora_private.admin_write_school()));
create policy school_logos_delete on storage.objects for delete to authenticated
  using (bucket_id = 'school-logos'
         and velmora_private.logo_path_school(name) = (select velmora_private.admin_write_school()));

-- Learner photos are read by the staff of the school; who writes them is decided with the class
-- teacher's scope (0311_class_teacher_scope.sql).
create policy student_photos_read on storage.objects for select to authenticated
  using (bucket_id = 'student-photos'
         and velmora_private.photo_path_school(name) = (select velmora_private.staff_school()));
