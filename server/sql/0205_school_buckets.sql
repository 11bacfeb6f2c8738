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

-- A class teacher who may register learners in a class where this learner is enrolled.
create function velmora_private.may_photograph(p_name text) returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select exists (
    select from public.class_teacher_assignments a
    join public.student_enrolments e
      on e.class_id = a.class_id and e.academic_year_id = a.academic_year_id
    where a.teacher_user_id = auth.uid() and a.can_register_learners
      and a.school_id = velmora_private.photo_path_school(p_name)
      and e.student_id::text = split_part(p_name, '/', 2))
    and velmora_private.is_staff(velmora_private.photo_path_school(p_name))
    and velmora_private.school_writable(velmora_private.photo_path_school(p_name))
$$;

revoke all on function velmora_private.logo_path_school(text), velmora_private.photo_path_school(text),
  velmora_private.may_photograph(text) from public;
grant execute on function velmora_private.logo_path_school(text), velmora_private.photo_path_school(text),
  velmora_private.may_photograph(text) to authenticated;

create policy school_logos_read on storage.objects for select to authenticated, anon
  using (bucket_id = 'school-logos');
create policy school_logos_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'school-logos'
              and velmora_private.can_write(velmora_private.logo_path_school(name)));
create policy school_logos_update on storage.objects for update to authenticated
  using (bucket_id = 'school-logos' and velmora_private.can_write(velmora_private.logo_path_school(name)))
  with check (bucket_id = 'school-logos'
              and velmora_private.can_write(velmora_private.logo_path_school(name)));
create policy school_logos_delete on storage.objects for delete to authenticated
  using (bucket_id = 'school-logos' and velmora_private.can_write(velmora_private.logo_path_school(name)));

create policy student_photos_read on storage.objects for select to authenticated
  using (bucket_id = 'student-photos'
         and velmora_private.is_staff(velmora_private.photo_path_school(name)));
create policy student_photos_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'student-photos'
              and (velmora_private.can_write(velmora_private.photo_path_school(name))
                   or velmora_private.may_photograph(name)));
create policy student_photos_update on storage.objects for update to authenticated
  using (bucket_id = 'student-photos'
         and (velmora_private.can_write(velmora_private.photo_path_school(name))
              or velmora_private.may_photograph(name)))
  with check (bucket_id = 'student-photos'
              and (velmora_private.can_write(velmora_private.photo_path_school(name))
                   or velmora_private.may_photograph(name)));
create policy student_photos_delete on storage.objects for delete to authenticated
  using (bucket_id = 'student-photos'
         and (velmora_private.can_write(velmora_private.photo_path_school(name))
              or velmora_private.may_photograph(name)));
