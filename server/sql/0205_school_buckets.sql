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

-- The learners (as text) whose photos the caller may change as a class teacher who may register
-- learners in a class where they are enrolled, in a school that is not suspended.
create function velmora_private.photographable_learners() returns setof text
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.staff_school();
begin
  if not velmora_private.school_writable(v_school) then
    return;
  end if;
  return query
    select e.student_id::text
    from public.class_teacher_assignments a
    join public.student_enrolments e on e.class_id = a.class_id and e.academic_year_id = a.academic_year_id
    where a.teacher_user_id = auth.uid() and a.can_register_learners and a.school_id = v_school;
end $$;

revoke all on function velmora_private.logo_path_school(text), velmora_private.photo_path_school(text),
  velmora_private.photographable_learners() from public;
grant execute on function velmora_private.logo_path_school(text), velmora_private.photo_path_school(text),
  velmora_private.photographable_learners() to authenticated;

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

-- An administrator writes every learner's photo; a class teacher the photos of its learners.
create policy student_photos_read on storage.objects for select to authenticated
  using (bucket_id = 'student-photos'
         and velmora_private.photo_path_school(name) = (select velmora_private.staff_school()));
create policy student_photos_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'student-photos'
              and (velmora_private.photo_path_school(name) = (select velmora_private.admin_write_school())
                   or (velmora_private.photo_path_school(name) = (select velmora_private.staff_school())
                       and split_part(name, '/', 2) in (select velmora_private.photographable_learners()))));
create policy student_photos_update on storage.objects for update to authenticated
  using (bucket_id = 'student-photos'
         and (velmora_private.photo_path_school(name) = (select velmora_private.admin_write_school())
              or (velmora_private.photo_path_school(name) = (select velmora_private.staff_school())
                  and split_part(name, '/', 2) in (select velmora_private.photographable_learners()))))
  with check (bucket_id = 'student-photos'
              and (velmora_private.photo_path_school(name) = (select velmora_private.admin_write_school())
                   or (velmora_private.photo_path_school(name) = (select velmora_private.staff_school())
                       and split_part(name, '/', 2) in (select velmora_private.photographable_learners()))));
create policy student_photos_delete on storage.objects for delete to authenticated
  using (bucket_id = 'student-photos'
         and (velmora_private.photo_path_school(name) = (select velmora_private.admin_write_school())
              or (velmora_private.photo_path_school(name) = (select velmora_private.staff_school())
                  and split_part(name, '/', 2) in (select velmora_private.photographable_learners()))));
