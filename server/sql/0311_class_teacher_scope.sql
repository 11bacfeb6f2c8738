-- What a class teacher may do with the learners of its classes, for the class-learner procedures
-- and for the learner photo objects. Reading needs only the class-teacher row; writing needs
-- learner management switched on and the current academic year; photos also need an active class.
-- Administrators of the school pass for any class and year of their school.

-- The caller's school after the checks for p_kind ('read', 'write' or 'photo') on the class and
-- year; raises the refusal otherwise.
create function velmora_private.class_learner_access(p_class_id uuid, p_year_id uuid, p_kind text)
returns uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(p_kind <> 'read');
  v_admin boolean := velmora_private.my_role() = 'school_admin';
  v_can_register boolean;
begin
  if velmora_private.class_school(p_class_id) is distinct from v_school
     or velmora_private.year_school(p_year_id) is distinct from v_school then
    if v_admin then
      raise exception 'You do not have permission to use another school''s data.' using errcode = '42501';
    end if;
    raise exception 'Only an authorised class teacher can manage learners in this class.';
  end if;
  if v_admin then
    return v_school;
  end if;
  select a.can_register_learners into v_can_register from public.class_teacher_assignments a
  where a.class_id = p_class_id and a.academic_year_id = p_year_id and a.teacher_user_id = auth.uid()
    and a.school_id = v_school;
  if not found then
    raise exception 'Only an authorised class teacher can manage learners in this class.';
  end if;
  if p_kind = 'read' then
    return v_school;
  end if;
  if not v_can_register then
    raise exception 'Your school admin must enable learner management for this assigned class.';
  end if;
  if not exists (select from public.academic_years where id = p_year_id and is_current) then
    raise exception 'Only an authorised class teacher can register learners in the current academic year.';
  end if;
  if p_kind = 'photo' and not exists (select from public.classes where id = p_class_id and active) then
    raise exception 'Learner photo access is unavailable for this class.';
  end if;
  return v_school;
end $$;

-- The learners whose photo objects the caller may write as their class teacher: enrolled in an
-- active class of the current year whose class-teacher row is the caller's and allows learner
-- management, in the caller's writable school. Row rules call it once per statement.
create function velmora_private.class_teacher_photo_learners() returns uuid[]
language sql stable security definer set search_path = pg_catalog
as $$
  select coalesce(array_agg(e.student_id), '{}')
  from public.class_teacher_assignments a
  join public.academic_years y on y.id = a.academic_year_id and y.is_current
  join public.classes c on c.id = a.class_id and c.active
  join public.student_enrolments e on e.class_id = a.class_id and e.academic_year_id = a.academic_year_id
  where a.teacher_user_id = auth.uid() and a.can_register_learners
    and a.school_id = velmora_private.staff_school()
    and velmora_private.school_writable(a.school_id)
$$;

-- The learner folder of a photo object name of the application's form, or null.
create function velmora_private.photo_path_owner(p_name text) returns uuid
language sql immutable
as $$
  select case when velmora_private.photo_path_school(p_name) is not null
              then split_part(p_name, '/', 2)::uuid end
$$;

revoke all on function velmora_private.class_learner_access(uuid, uuid, text),
  velmora_private.class_teacher_photo_learners(), velmora_private.photo_path_owner(text) from public;
grant execute on function velmora_private.class_teacher_photo_learners(), velmora_private.photo_path_owner(text)
  to authenticated;

-- Learner photo objects: the administrator of a writable school, or the class teacher of the
-- learner as above. Policies pass the caller's school and learners as sub-selects, so they are
-- computed once per statement, not per object.
create function velmora_private.student_photo_writable(p_name text, p_admin_school uuid, p_staff_school uuid,
                                                       p_learners uuid[])
returns boolean
language sql immutable
as $$
  select velmora_private.photo_path_school(p_name) = p_admin_school
    or (velmora_private.photo_path_school(p_name) = p_staff_school
        and velmora_private.photo_path_owner(p_name) = any (p_learners))
$$;
revoke all on function velmora_private.student_photo_writable(text, uuid, uuid, uuid[]) from public;
grant execute on function velmora_private.student_photo_writable(text, uuid, uuid, uuid[]) to authenticated;

drop policy if exists student_photos_insert on storage.objects;
drop policy if exists student_photos_update on storage.objects;
drop policy if exists student_photos_delete on storage.objects;
-- The per-row rule these replace let a class-teacher row of a past year, or of an archived class,
-- write photos.
drop function if exists velmora_private.may_photograph(text);

create policy student_photos_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'student-photos'
              and velmora_private.student_photo_writable(name, (select velmora_private.admin_write_school()),
                    (select velmora_private.staff_school()), (select velmora_private.class_teacher_photo_learners())));
create policy student_photos_update on storage.objects for update to authenticated
  using (bucket_id = 'student-photos'
         and velmora_private.student_photo_writable(name, (select velmora_private.admin_write_school()),
               (select velmora_private.staff_school()), (select velmora_private.class_teacher_photo_learners())))
  with check (bucket_id = 'student-photos'
              and velmora_private.student_photo_writable(name, (select velmora_private.admin_write_school()),
                    (select velmora_private.staff_school()), (select velmora_private.class_teacher_photo_learners())));
create policy student_photos_delete on storage.objects for delete to authenticated
  using (bucket_id = 'student-photos'
         and velmora_private.student_photo_writable(name, (select velmora_private.admin_write_school()),
               (select velmora_private.staff_school()), (select velmora_private.class_teacher_photo_learners())));
