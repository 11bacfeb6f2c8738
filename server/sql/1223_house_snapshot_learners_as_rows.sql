-- The house snapshot at a large school's size: its learners are written as json of their rows,
-- sorted as before, rather than one object built per learner by name and value (building them
-- took most of the snapshot's time in a school of twenty thousand learners), and the houses'
-- members are counted in one pass over the school's learners, not in a pass over every school's
-- learners for each house. The answer is the same, key for key.
create or replace function public.velmora_house_snapshot() returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_year public.academic_years;
begin
  select * into v_year from public.academic_years where school_id = v_school and is_current;
  return jsonb_build_object(
    'school_name', (select name from public.schools where id = v_school),
    'academic_year', v_year.name,
    'can_write', coalesce(velmora_private.admin_write_school() = v_school, false),
    'houses', coalesce((
      select jsonb_agg(jsonb_build_object('id', h.id, 'name', h.name,
                                          'member_count', coalesce(n.members, 0))
                       order by h.sort_order, h.name)
      from velmora_private.school_houses h
      left join (select m.house_id, count(*) as members
                 from velmora_private.student_houses m
                 join public.students s on s.id = m.student_id and s.school_id = v_school
                                       and s.status = 'active'
                 where m.school_id = v_school
                 group by m.house_id) n on n.house_id = h.id
      where h.school_id = v_school), '[]'),
    'classes', coalesce((
      select jsonb_agg(jsonb_build_object('id', c.id, 'name', c.name) order by c.level, c.name)
      from public.classes c where c.school_id = v_school and c.active), '[]'),
    'learners', coalesce((
      select jsonb_agg(l order by l.full_name, l.id)
      from (select s.id::text as id, s.full_name, s.student_code, s.gender, c.id::text as class_id,
                   c.name as class_name, h.id::text as house_id, h.name as house_name
            from public.students s
            left join public.student_enrolments e on e.student_id = s.id and e.academic_year_id = v_year.id
            left join public.classes c on c.id = e.class_id
            left join velmora_private.student_houses m on m.student_id = s.id
            left join velmora_private.school_houses h on h.id = m.house_id
            where s.school_id = v_school and s.status = 'active') l), '[]'));
end $$;
