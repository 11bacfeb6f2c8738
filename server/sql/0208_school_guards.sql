-- The guards that keep a row of the school tables to references of its own school, through the
-- shared guard of 0207. Sentences and SQLSTATEs are those of 0201 and 0202.

create or replace function velmora_private.class_subjects_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.classes', new.class_id);
  perform velmora_private.require_same_school(new.school_id, 'public.subjects', new.subject_id);
  return new;
end $$;

create or replace function velmora_private.teacher_assignments_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.school_users', new.teacher_user_id);
  perform velmora_private.require_same_school(new.school_id, 'public.classes', new.class_id);
  perform velmora_private.require_same_school(new.school_id, 'public.subjects', new.subject_id);
  perform velmora_private.require_same_school(new.school_id, 'public.academic_years', new.academic_year_id);
  if not exists (select from public.class_subjects
                 where class_id = new.class_id and subject_id = new.subject_id and active) then
    raise exception 'Select an active subject for this class.';
  end if;
  return new;
end $$;

create or replace function velmora_private.student_enrolments_guard() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_same_school(new.school_id, 'public.students', new.student_id);
  perform velmora_private.require_same_school(new.school_id, 'public.classes', new.class_id);
  perform velmora_private.require_same_school(new.school_id, 'public.academic_years', new.academic_year_id);
  return new;
end $$;
