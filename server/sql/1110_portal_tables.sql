-- A portal account reads the photos of the learners it is linked to while it may view their
-- profiles (the portal signs their addresses like the staff pages do).

create function velmora_private.portal_photo_students() returns setof text
language sql stable security definer set search_path = pg_catalog
as $$
  select l.school_id_text || '/' || l.student_id::text
  from (select a.school_id::text as school_id_text, pl.student_id
        from public.portal_access a
        join public.schools s on s.id = a.school_id and s.platform_status <> 'suspended'
        join public.portal_access_students pl on pl.portal_access_id = a.id
        where a.user_id = auth.uid() and a.status = 'active' and a.can_view_profile) l
$$;
revoke execute on function velmora_private.portal_photo_students() from public;
grant execute on function velmora_private.portal_photo_students() to authenticated;

create policy student_photos_portal_read on storage.objects for select to authenticated
  using (bucket_id = 'student-photos'
         and velmora_private.photo_path_school(name) is not null
         and split_part(name, '/', 1) || '/' || split_part(name, '/', 2)
             in (select velmora_private.portal_photo_students()));
