-- The staff dashboard's figure of a teacher's own work waiting for the administrator.

-- The submitted periods in the caller's teaching: periods awaiting approval whose class and
-- subject the caller teaches in the year of the period's term. Staff of a school only.
create function public.velmora_my_submitted_periods() returns integer
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
begin
  return (
    select count(*)
    from public.teacher_assignments a
    join public.assessment_periods p
      on p.class_id = a.class_id and p.subject_id = a.subject_id and p.status = 'submitted'
    join public.terms t on t.id = p.term_id and t.academic_year_id = a.academic_year_id
    where a.teacher_user_id = auth.uid() and a.school_id = v_school and p.school_id = v_school);
end $$;

revoke all on function public.velmora_my_submitted_periods() from public, anon;
grant execute on function public.velmora_my_submitted_periods() to authenticated;
